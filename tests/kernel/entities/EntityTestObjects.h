#pragma once

// Small implementation classes that stand in for the concrete entities and
// linked objects in the object-model tests.
#include <functional>

#include "kernel/entities/core/KvGeImpEntity3d.h"
#include "kernel/entities/core/KvGeImpObject.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint3d.h"

namespace kvtest {

// A linked object of a fixed kind that counts its instances and its notices;
// a test may hook any notice.
class TestObject : public KvGeImpObject {
public:
    enum class Notice { Modified, Transformed, IntervalChanged, Deleted };
    using Hook = std::function<void(TestObject& self, const DependencyLink* link, Notice)>;

    explicit TestObject(int kind = 72) noexcept : mKind(kind) { ++sLive; }
    TestObject(const TestObject& other) noexcept : KvGeImpObject(other), mKind(other.mKind) {
        ++sLive;
    }
    TestObject& operator=(const TestObject&) = default;
    ~TestObject() override { --sLive; }

    bool isKindOf(int code, bool asPublic) const override {
        return code == mKind || KvGeImpObject::isKindOf(code, asPublic);
    }
    int type(bool) const override { return mKind; }
    KvGeImpObject* copyNear(const void* neighbour) const override {
        return new (allocTag(), neighbour) TestObject(*this);
    }
    KvGeImpObject* copy() const override { return new TestObject(*this); }

    static int live() noexcept { return sLive; }

    int modified = 0;
    int transformed = 0;
    int intervalChanged = 0;
    int deleted = 0;
    KvGeMatrix3d lastTransform;
    Hook hook;

protected:
    void onPartnerModified(const DependencyLink* link) override {
        ++modified;
        fire(link, Notice::Modified);
    }
    void onPartnerTransformed(const DependencyLink* link, const KvGeMatrix3d& xform) override {
        ++transformed;
        lastTransform = xform;
        fire(link, Notice::Transformed);
    }
    void onPartnerIntervalChanged(const DependencyLink* link) override {
        ++intervalChanged;
        fire(link, Notice::IntervalChanged);
    }
    void onPartnerDeleted(const DependencyLink* link) override {
        ++deleted;
        fire(link, Notice::Deleted);
    }

private:
    // The hook may delete this object: nothing here touches it afterwards.
    void fire(const DependencyLink* link, Notice notice) {
        if (hook) {
            Hook h = hook;
            h(*this, link, notice);
        }
    }

    int mKind;
    static inline int sLive = 0;
};

// An object meant to live on the stack: it dissolves its links while whole.
class LocalObject : public TestObject {
public:
    using TestObject::TestObject;
    ~LocalObject() override { dissolveLinks(); }
};

// An entity holding one point, standing in for the concrete entity classes.
// It overrides only onPartnerModified, so transformed notices arrive as
// modifications.
class TestEntity : public KvGeImpEntity3d {
public:
    explicit TestEntity(int code, const KvGePoint3d& p = KvGePoint3d()) noexcept : point(p) {
        setEntityType(code);
        ++sLive;
    }
    TestEntity(const TestEntity& other) noexcept : KvGeImpEntity3d(other), point(other.point) {
        ++sLive;
    }
    ~TestEntity() override { --sLive; }

    int type(bool asPublic) const override {
        return asPublic ? publicType() : KvGeEntityType::kEntity3d;
    }
    KvGeImpObject* copyNear(const void* neighbour) const override {
        return new (allocTag(), neighbour) TestEntity(*this);
    }
    KvGeImpObject* copy() const override { return new TestEntity(*this); }

    bool isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const override {
        return point.isEqualTo(static_cast<const TestEntity&>(other).point, tol);
    }
    KvGeImpEntity3d& transformBy(const KvGeMatrix3d& xform) override {
        point.transformBy(xform);
        lastTransform = xform;
        ++transforms;
        notifyTransformed(xform);
        return *this;
    }
    bool isOn(const KvGePoint3d& p, const KvGeTol& tol) const override {
        return point.isEqualTo(p, tol);
    }

    static int live() noexcept { return sLive; }

    KvGePoint3d point;
    KvGeMatrix3d lastTransform;
    int transforms = 0;
    int modified = 0;

protected:
    void onPartnerModified(const DependencyLink*) override { ++modified; }

private:
    static inline int sLive = 0;
};

}  // namespace kvtest
