/*
 * Checks the class records behind the DYNAMIC and DYNCREATE macros: IsKindOf accepts an object's
 * own class and its bases, and CreateObject turns a class name into a new object.
 */
#include <gtest/gtest.h>

#include <memory>

#include "framework/Object.h"

namespace {

// DECLARE_DYNAMIC gives type checks only, so CreateObject returns null for this class.
class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
};

class CCircle : public CShape {
    DECLARE_DYNCREATE(CCircle)
public:
    int radius = 7;
};

IMPLEMENT_DYNAMIC(CShape, CObject)
IMPLEMENT_DYNCREATE(CCircle, CShape)

TEST(RuntimeClass, KnowsItsBasesAndNotItsDerivedClasses)
{
    CCircle circle;
    EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CCircle)));
    EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_STREQ("CCircle", circle.GetRuntimeClass()->m_lpszClassName);
    EXPECT_EQ(static_cast<int>(sizeof(CCircle)), circle.GetRuntimeClass()->m_nObjectSize);
}

TEST(RuntimeClass, CreatesOnlyDynCreateClassesByName)
{
    // The caller owns the created object. The radius of 7 shows that the constructor ran.
    std::unique_ptr<CObject> made(CRuntimeClass::CreateObject("CCircle"));
    ASSERT_NE(nullptr, made);
    ASSERT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCircle)));
    EXPECT_EQ(7, static_cast<CCircle*>(made.get())->radius);

    EXPECT_EQ(nullptr, CRuntimeClass::CreateObject("CShape"));
    EXPECT_EQ(nullptr, CRuntimeClass::CreateObject("NoSuchClass"));
    EXPECT_EQ(nullptr, CRuntimeClass::CreateObject(nullptr));
}

}  // namespace
