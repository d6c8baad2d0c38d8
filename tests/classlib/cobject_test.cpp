#include "classlib/cobject.h"
#include "classlib/cmdtarget.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class Shape : public CObject {
    DECLARE_DYNAMIC(Shape)
};
IMPLEMENT_DYNAMIC(Shape, CObject)

class Circle : public Shape {
    DECLARE_DYNCREATE(Circle)
public:
    Circle() { ++constructed; }
    static inline int constructed = 0;
    double radius = 2.5;
};
IMPLEMENT_DYNCREATE(Circle, Shape)

class Square : public Shape {
    DECLARE_DYNCREATE(Square)
};
IMPLEMENT_DYNCREATE(Square, Shape)

TEST(CRuntimeClass, RecordsNameSizeSchemaAndBase)
{
    const CRuntimeClass* c = RUNTIME_CLASS(Circle);
    EXPECT_STREQ(c->m_lpszClassName, "Circle");
    EXPECT_EQ(c->m_nObjectSize, static_cast<int>(sizeof(Circle)));
    EXPECT_EQ(c->m_wSchema, 0xFFFFu);
    EXPECT_EQ(c->m_pBaseClass, RUNTIME_CLASS(Shape));
    EXPECT_EQ(RUNTIME_CLASS(Shape)->m_pBaseClass, RUNTIME_CLASS(CObject));
    EXPECT_EQ(RUNTIME_CLASS(CObject)->m_pBaseClass, nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CCmdTarget)->m_pBaseClass, RUNTIME_CLASS(CObject));
}

TEST(CRuntimeClass, IsKindOfFollowsTheChainOnly)
{
    Circle circle;
    const CObject& object = circle;
    struct Row {
        CRuntimeClass* runtimeClass;
        bool expected;
    };
    const Row rows[] = {{RUNTIME_CLASS(Circle), true}, {RUNTIME_CLASS(Shape), true}, {RUNTIME_CLASS(CObject), true},
                        {RUNTIME_CLASS(Square), false}, {RUNTIME_CLASS(CCmdTarget), false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.runtimeClass->m_lpszClassName);
        EXPECT_EQ(object.IsKindOf(row.runtimeClass) != FALSE, row.expected);
    }
    EXPECT_EQ(object.GetRuntimeClass(), RUNTIME_CLASS(Circle));
}

TEST(CRuntimeClass, CreateObjectRunsTheDefaultConstructor)
{
    const int before = Circle::constructed;
    std::unique_ptr<CObject> made(RUNTIME_CLASS(Circle)->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Circle::constructed, before + 1);
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(Circle));
    EXPECT_EQ(static_cast<Circle*>(made.get())->radius, 2.5);
    EXPECT_EQ(RUNTIME_CLASS(Shape)->CreateObject(), nullptr);  // not dynamically creatable
}

}  // namespace
