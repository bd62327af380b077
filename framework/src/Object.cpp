/*
 * Keeps class records in a linked list so that objects can be type-tested and created by class
 * name. A ClassRegistration puts its record at the head of the list; lookups by name walk that
 * list, while derivation tests follow the base-class pointers instead.
 */
#include "framework/Object.h"

#include <cstring>

namespace {
// The function-local static is set up on first use, so registrations made by static constructors
// in other source files find a valid head in whatever order they run.
CRuntimeClass*& ClassChain()
{
    static CRuntimeClass* first = nullptr;
    return first;
}
}  // namespace

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), nullptr, nullptr,
                                       nullptr};

ClassRegistration::ClassRegistration(CRuntimeClass* runtimeClass)
{
    runtimeClass->m_pNextClass = ClassChain();
    ClassChain() = runtimeClass;
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
        if (c == base)
            return true;
    }
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* className)
{
    if (!className)
        return nullptr;
    // New records go in at the head, so of two classes with the same name the one registered last
    // is found.
    for (const CRuntimeClass* c = ClassChain(); c; c = c->m_pNextClass) {
        if (std::strcmp(c->m_lpszClassName, className) == 0)
            return c;
    }
    return nullptr;
}

CObject* CRuntimeClass::CreateObject(const char* className)
{
    const CRuntimeClass* c = FromName(className);
    return c ? c->CreateObject() : nullptr;
}

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

bool CObject::IsKindOf(const CRuntimeClass* runtimeClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}
