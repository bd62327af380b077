// Root object class with run-time class information and dynamic creation.
#pragma once

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    CObject* (*m_pfnCreateObject)();   // null when the class is not creatable
    const CRuntimeClass* m_pBaseClass;
    CRuntimeClass* m_pNextClass;       // chain of every class, for FromName

    CObject* CreateObject() const;     // null when not creatable
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    // Creatable classes by name, as dialogs and pages are created from text.
    static const CRuntimeClass* FromName(const char* className);
    static CObject* CreateObject(const char* className);
};

// Adds a class to the chain searched by FromName; one static per class.
struct ClassRegistration {
    explicit ClassRegistration(CRuntimeClass* runtimeClass);
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* runtimeClass) const;

    static CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(name) (&name::class##name)

#define DECLARE_DYNAMIC(name)                                         \
public:                                                               \
    static CRuntimeClass class##name;                                 \
    const CRuntimeClass* GetRuntimeClass() const override;            \
                                                                      \
private:

#define DECLARE_DYNCREATE(name)                                       \
    DECLARE_DYNAMIC(name)                                             \
public:                                                               \
    static CObject* CreateObject();                                   \
                                                                      \
private:

#define FW_IMPLEMENT_RUNTIMECLASS(name, base, create)                 \
    CRuntimeClass name::class##name = {#name, static_cast<int>(sizeof(name)), create, \
                                       RUNTIME_CLASS(base), nullptr}; \
    static ClassRegistration fw_registration_##name(&name::class##name); \
    const CRuntimeClass* name::GetRuntimeClass() const { return RUNTIME_CLASS(name); }

#define IMPLEMENT_DYNAMIC(name, base) FW_IMPLEMENT_RUNTIMECLASS(name, base, nullptr)

#define IMPLEMENT_DYNCREATE(name, base)                               \
    CObject* name::CreateObject() { return new name; }                \
    FW_IMPLEMENT_RUNTIMECLASS(name, base, name::CreateObject)
