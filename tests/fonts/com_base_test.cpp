/*
 * Checks how ComBase counts references and answers interface lookups, and how a caught exception
 * becomes an HRESULT. An object starts with a count of zero, so a test calls AddRef before
 * anything else, and each successful QueryInterface adds a reference that has to be released
 * again. Single lives on the heap and reports its destruction through a flag, while Triple is a
 * local object that must survive its last release.
 */
#include "fonts/com_base.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace fonts {
namespace {

using platform::E_FAIL;
using platform::E_NOINTERFACE;
using platform::E_OUTOFMEMORY;
using platform::S_OK;

constexpr Guid kOtherIid = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

class Single : public ComBase<QiListSelf<Single, QiList<IUnknown, QiListNil>>> {
public:
    static constexpr Guid kIid = {
        0xE304E995, 0x6157, 0x48EC, {0x8D, 0x44, 0xAC, 0xB3, 0x08, 0xA2, 0x10, 0xD0}};
    // The flag belongs to the caller and must outlive the object, because the destructor writes
    // through the pointer.
    explicit Single(bool* destroyed) : destroyed_(destroyed) {}
    ~Single() override { *destroyed_ = true; }

private:
    bool* destroyed_;
};

struct ITestSource : IUnknown {
    static constexpr Guid kIid = {0xAAAA0001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    virtual int SourceValue() = 0;
};
struct ITestSink : IUnknown {
    static constexpr Guid kIid = {0xAAAA0002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
    virtual int SinkValue() = 0;
};

// Three tables, kept alive by its owner as a local object.
class Triple : public ComBase<QiList<ITestSource, QiList<ITestSink, QiList<IUnknown, QiListNil>>>> {
public:
    int SourceValue() override { return 1; }
    int SinkValue() override { return 2; }

protected:
    // Runs when the count falls to zero. The empty body replaces the deletion that Single relies
    // on, which would be invalid for an object on the stack.
    void OnLastRelease() override {}
};

TEST(ComBaseTest, UnknownInterfaceLeavesOutNullAndCountUnchanged) {
    bool destroyed = false;
    auto* s = new Single(&destroyed);
    EXPECT_EQ(s->AddRef(), 1u);
    // Starting from a non-null value shows that the failed lookup itself writes null.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(s->QueryInterface(kOtherIid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(s->RefCount(), 1);
    EXPECT_EQ(s->Release(), 0u);
    EXPECT_TRUE(destroyed);
}

TEST(ComBaseTest, SingleTableAnswersItselfAndUnknown) {
    bool destroyed = false;
    auto* s = new Single(&destroyed);
    s->AddRef();
    void* self = nullptr;
    void* unknown = nullptr;
    ASSERT_EQ(s->QueryInterface(Single::kIid, &self), S_OK);
    ASSERT_EQ(s->QueryInterface(IUnknown::kIid, &unknown), S_OK);
    EXPECT_EQ(self, static_cast<void*>(static_cast<IUnknown*>(s)));
    EXPECT_EQ(unknown, self);
    // One reference from AddRef and one from each of the two successful lookups.
    EXPECT_EQ(s->RefCount(), 3);
    static_cast<IUnknown*>(unknown)->Release();
    static_cast<IUnknown*>(self)->Release();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(s->Release(), 0u);
    EXPECT_TRUE(destroyed);
}

TEST(ComBaseTest, ThreeTablesShareOneCount) {
    Triple t;
    EXPECT_EQ(t.AddRef(), 1u);
    void* source = nullptr;
    void* sink = nullptr;
    void* unknown = nullptr;
    ASSERT_EQ(t.QueryInterface(ITestSource::kIid, &source), S_OK);
    ASSERT_EQ(t.QueryInterface(ITestSink::kIid, &sink), S_OK);
    ASSERT_EQ(t.QueryInterface(IUnknown::kIid, &unknown), S_OK);
    // Each base interface has its own subobject, so the three addresses differ. A returned void
    // pointer must therefore be cast back to the interface that was asked for.
    EXPECT_NE(source, sink);
    EXPECT_NE(sink, unknown);
    EXPECT_NE(source, unknown);
    EXPECT_EQ(static_cast<ITestSource*>(source)->SourceValue(), 1);
    EXPECT_EQ(static_cast<ITestSink*>(sink)->SinkValue(), 2);
    EXPECT_EQ(t.RefCount(), 4);
    // AddRef through the second table and Release through the first and third change one count.
    EXPECT_EQ(static_cast<ITestSink*>(sink)->AddRef(), 5u);
    EXPECT_EQ(static_cast<ITestSource*>(source)->Release(), 4u);
    static_cast<IUnknown*>(unknown)->Release();
    static_cast<ITestSink*>(sink)->Release();
    static_cast<ITestSource*>(source)->Release();
    EXPECT_EQ(t.Release(), 0u); // the local object outlives its last release
    EXPECT_EQ(t.SourceValue(), 1);
}

TEST(ComBaseTest, CaughtExceptionsBecomeResults) {
    // The function under test takes no argument and reads the exception being handled, so it has
    // to be called inside the catch block.
    auto codeOf = [](auto thrower) {
        try {
            thrower();
        } catch (...) {
            return HResultFromCaughtException();
        }
        return S_OK;
    };
    EXPECT_EQ(codeOf([] { throw std::bad_alloc(); }), E_OUTOFMEMORY);
    EXPECT_EQ(codeOf([] { throw std::runtime_error("x"); }), E_FAIL);
    EXPECT_EQ(codeOf([] { throw 3; }), E_FAIL);
}

} // namespace
} // namespace fonts
