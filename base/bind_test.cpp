/*
 * Tests the closure builders of base/bind.h. Each bound shape must call its method with the stored
 * arguments, and a counted holder must add and later drop exactly one reference on the object.
 * Weak-bound tasks must skip owners that are dead or invalidated, and empty delegates must run as
 * no-ops. Calls are recorded as strings through g_calls, which each test points at its own vector
 * and resets to null afterwards. The thread-check test uses a recorder, so a weak pointer
 * dereferenced off its owner's thread is reported and is not fatal.
 */
#include "base/bind.h"

#include <gtest/gtest.h>
#include <process.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/ref_counted.h"
#include "base/scoped_handle.h"
#include "base/task.h"
#include "base/weak_ptr.h"
#include "testing/thread_check_recorder.h"

namespace {

using fastdelegate::internal::StoredType;

// Stored argument types follow the rules callers rely on.
static_assert(std::is_same<StoredType<float, float>::type, float>::value, "");
// A float parameter bound with a double keeps the double, so narrowing happens only at the call:
// in the case below, 0.1 becomes 0.100000001.
static_assert(std::is_same<StoredType<float, double>::type, double>::value, "");
// A reference parameter is not arithmetic, so the stored type is the decayed parameter type,
// std::string, built from the char pointer.
static_assert(std::is_same<StoredType<const std::string&, char*>::type,
                           std::string>::value,
              "a narrow string parameter taken by reference stores a copy");
static_assert(
    std::is_same<StoredType<const std::wstring&, const wchar_t*>::type,
                 std::wstring>::value,
    "");
// Both types are arithmetic, so the argument type int wins over the unsigned long parameter.
static_assert(std::is_same<StoredType<unsigned long, int>::type, int>::value,
              "");

// Record dereferences this pointer, so any task that calls Record must run while a test has
// pointed it at a vector.
std::vector<std::string>* g_calls = nullptr;

void Record(const std::string& call) { g_calls->push_back(call); }

std::string Narrow(const std::wstring& text) {
  // Truncates each wide character to a char; every text here is ASCII, so the expected strings
  // match.
  return std::string(text.begin(), text.end());
}

struct Fetch {};
struct FetchRcPack {};

// Stand-in for the objects the system binds (the main window, a fetcher, the
// logger): one method per closure shape.
class Target : public base::RefCountedThreadSafe<Target> {
 public:
  // `destroyed` is set from the destructor, which lets a test see when the last reference went.
  explicit Target(bool* destroyed = nullptr) : destroyed_(destroyed) {}

  void None() { Record("none"); }
  void Wide(std::wstring text) { Record("wide:" + Narrow(text)); }
  void Ulong(unsigned long value) { Record("ulong:" + std::to_string(value)); }
  void Int(int value) { Record("int:" + std::to_string(value)); }
  void Float(float value) {
    char text[32];
    // %.9g prints enough digits to tell a float converted from 0.1 apart from 0.1 itself.
    snprintf(text, sizeof(text), "float:%.9g", static_cast<double>(value));
    Record(text);
  }
  void IntInt(int a, int b) {
    Record("ii:" + std::to_string(a) + "," + std::to_string(b));
  }
  void UlongInt(unsigned long a, int b) {
    Record("ui:" + std::to_string(a) + "," + std::to_string(b));
  }
  void FetchDone(Fetch* fetch, unsigned long a, unsigned long b,
                 unsigned long c) {
    Record(std::string("fetch:") + (fetch ? "p" : "0") + "," +
           std::to_string(a) + "," + std::to_string(b) + "," +
           std::to_string(c));
  }
  void RcDone(FetchRcPack* fetch, unsigned long a, unsigned long b,
              unsigned long c) {
    // Sums the three values, so the expectation checks that all three reached the call: 1+2+3
    // gives rc:p,6.
    Record(std::string("rc:") + (fetch ? "p" : "0") + "," +
           std::to_string(a + b + c));
  }
  void Text(const std::string& text) { Record("text:" + text); }
  void LevelText(int level, const std::string& text) {
    Record("lt:" + std::to_string(level) + "," + text);
  }
  void Line(const std::string& file, int line, int flag,
            const std::string& text) {
    Record("line:" + file + "," + std::to_string(line) + "," +
           std::to_string(flag) + "," + text);
  }

 private:
  ~Target() override {
    if (destroyed_) *destroyed_ = true;
  }
  bool* destroyed_;
};

void FreeWide(std::wstring path) { Record("fwide:" + Narrow(path)); }
void FreePointer(void* param) { Record(param ? "fptr:set" : "fptr:null"); }

// Which reference the closure keeps on the target; the test checks the reference count against it.
enum class Hold { kCounted, kUnretained, kNone };

struct ShapeCase {
  const char* shape;
  Hold hold;
  std::function<base::Task*(Target*)> make;
  const char* expected;
};

TEST(BindTest, EveryClosureShapeCallsWithItsStoredArguments) {
  static Fetch fetch;
  static FetchRcPack rc_pack;
  const ShapeCase cases[] = {
      {"0 args", Hold::kCounted,
       [](Target* t) { return fastdelegate::Bind(t, &Target::None); }, "none"},
      {"wide string", Hold::kCounted,
       [](Target* t) {
         std::wstring path = L"C:\\pack\\a.7z";
         base::Task* task = fastdelegate::Bind(t, &Target::Wide, path);
         // Overwriting the caller's string after Bind must not change the stored copy.
         path.assign(L"overwritten");
         return task;
       },
       "wide:C:\\pack\\a.7z"},
      {"unsigned long", Hold::kCounted,
       [](Target* t) {
         // 4000000000 exceeds INT_MAX, so any truncation to int along the way would show in the
         // recorded text.
         return fastdelegate::Bind(t, &Target::Ulong, 4000000000ul);
       },
       "ulong:4000000000"},
      {"int", Hold::kCounted,
       [](Target* t) { return fastdelegate::Bind(t, &Target::Int, -7); },
       "int:-7"},
      {"float stored float", Hold::kCounted,
       [](Target* t) { return fastdelegate::Bind(t, &Target::Float, 0.25f); },
       "float:0.25"},
      {"float stored double", Hold::kCounted,
       [](Target* t) { return fastdelegate::Bind(t, &Target::Float, 0.1); },
       "float:0.100000001"},
      {"int, int", Hold::kCounted,
       [](Target* t) { return fastdelegate::Bind(t, &Target::IntInt, 3, -4); },
       "ii:3,-4"},
      {"unsigned long, int", Hold::kCounted,
       [](Target* t) {
         return fastdelegate::Bind(t, &Target::UlongInt, 12ul, 5);
       },
       "ui:12,5"},
      {"pointer + 3 unsigned long", Hold::kCounted,
       [](Target* t) {
         return fastdelegate::Bind(t, &Target::FetchDone, &fetch, 1ul, 2ul,
                                   3ul);
       },
       "fetch:p,1,2,3"},
      {"other pointer + 3 unsigned long", Hold::kCounted,
       [](Target* t) {
         return fastdelegate::Bind(t, &Target::RcDone, &rc_pack, 1ul, 2ul, 3ul);
       },
       "rc:p,6"},
      {"narrow string by reference", Hold::kUnretained,
       [](Target* t) {
         char buffer[16] = "first";
         base::Task* task =
             fastdelegate::BindUnretained(t, &Target::Text, buffer);
         buffer[0] = 'X';  // The closure keeps its own copy.
         return task;
       },
       "text:first"},
      {"int, narrow string", Hold::kUnretained,
       [](Target* t) {
         return fastdelegate::BindUnretained(t, &Target::LevelText, 2,
                                             std::string("msg"));
       },
       "lt:2,msg"},
      {"string, int, int, string", Hold::kUnretained,
       [](Target* t) {
         std::string file = "DoApp";
         // The literal "hello" is a char pointer and is stored as std::string for the reference
         // parameter.
         return fastdelegate::BindUnretained(t, &Target::Line, file, 42, 1,
                                             "hello");
       },
       "line:DoApp,42,1,hello"},
      {"free function, wide string", Hold::kNone,
       [](Target*) { return fastdelegate::Bind(&FreeWide, L"D:\\x"); },
       "fwide:D:\\x"},
      {"free function, void*", Hold::kNone,
       [](Target* t) {
         // Any non-null pointer records fptr:set; the target serves only as a convenient non-null
         // value.
         return fastdelegate::Bind(&FreePointer, static_cast<void*>(t));
       },
       "fptr:set"},
  };

  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.shape);
    std::vector<std::string> calls;
    g_calls = &calls;
    bool destroyed = false;
    // A fresh target for each case keeps each destruction check independent of the others.
    Target* target = new Target(&destroyed);
    target->AddRef();  // The test's own reference.
    {
      base::scoped_refptr<base::Task> task(c.make(target));
      // A counted holder adds exactly one reference; the others none.
      EXPECT_EQ(c.hold != Hold::kCounted, target->HasOneRef());
      task->Run();
      task->Run();  // Stored arguments survive a run.
      EXPECT_EQ((std::vector<std::string>{c.expected, c.expected}), calls);
    }
    EXPECT_TRUE(
        target->HasOneRef());  // Releasing the task dropped its reference.
    // Dropping the test's reference must now destroy the target, which proves that no closure kept
    // one.
    target->Release();
    EXPECT_TRUE(destroyed);
  }
  g_calls = nullptr;
}

TEST(BindTest, ReleasingTheLastTaskDropsTheLastObjectReference) {
  bool destroyed = false;
  Target* target = new Target(&destroyed);  // Count 0: the closure owns it.
  base::Task* task = fastdelegate::Bind(target, &Target::None);
  // Bind returns the Task at count 0, so the first AddRef yields 1; the target already holds one
  // reference, added by the closure's holder.
  EXPECT_EQ(1, task->AddRef());
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(2, task->AddRef());
  task->Release();
  EXPECT_FALSE(destroyed);
  // The last Task release frees the entity, which releases the holder and with it the target's
  // only reference.
  task->Release();
  EXPECT_TRUE(destroyed);
}

class WeakTarget {
 public:
  void Hit() { ++hits_; }
  int hits() const { return hits_; }
  base::WeakPtr<WeakTarget> AsWeakPtr() { return weak_factory_.GetWeakPtr(); }
  void InvalidateWeakPtrs() { weak_factory_.InvalidateWeakPtrs(); }

 private:
  int hits_ = 0;
  base::WeakPtrFactory<WeakTarget> weak_factory_{this};
};

TEST(BindTest, WeakBoundTaskIsSkippedOnceTheOwnerIsGone) {
  WeakTarget* owner = new WeakTarget;
  base::scoped_refptr<base::Task> before(
      fastdelegate::Bind(owner->AsWeakPtr(), &WeakTarget::Hit));
  base::scoped_refptr<base::Task> after(
      fastdelegate::Bind(owner->AsWeakPtr(), &WeakTarget::Hit));
  before->Run();
  EXPECT_EQ(1, owner->hits());
  // After the owner is deleted, `after` must find its weak holder null and skip the call.
  delete owner;
  after->Run();  // Would touch freed memory if it called.

  // Invalidation without destruction behaves the same, and a fresh weak
  // pointer taken afterwards works again.
  WeakTarget alive;
  base::scoped_refptr<base::Task> stale(
      fastdelegate::Bind(alive.AsWeakPtr(), &WeakTarget::Hit));
  alive.InvalidateWeakPtrs();
  stale->Run();
  EXPECT_EQ(0, alive.hits());
  base::scoped_refptr<base::Task> fresh(
      fastdelegate::Bind(alive.AsWeakPtr(), &WeakTarget::Hit));
  fresh->Run();
  EXPECT_EQ(1, alive.hits());
}

struct OtherThreadWork {
  base::WeakPtr<WeakTarget> weak;
  base::Task* bound = nullptr;
};

// Binds a task through the weak pointer (allowed anywhere), then
// dereferences the pointer itself (only the owner's thread may).
unsigned __stdcall BindThenDereference(void* param) {
  auto* work = static_cast<OtherThreadWork*>(param);
  // Binding only copies the weak pointer, so it draws no thread-check report.
  work->bound = fastdelegate::Bind(work->weak, &WeakTarget::Hit);
  (void)work->weak.get();
  return 0;
}

// Failed thread checks are recorded, not fatal.
class BindThreadCheckTest : public ::testing::Test {
 protected:
  testing_support::ThreadCheckRecorder recorder_;
};

TEST_F(BindThreadCheckTest, WeakBoundTaskIsCheckedWhereItRunsNotWhereBound) {
  WeakTarget target;
  OtherThreadWork work;
  work.weak = target.AsWeakPtr();
  EXPECT_TRUE(work.weak);  // Binds the flag to this thread.
  base::ScopedKernelHandle other(reinterpret_cast<HANDLE>(
      _beginthreadex(nullptr, 0, &BindThenDereference, &work, 0, nullptr)));
  ASSERT_TRUE(other.valid());
  // Waits for the thread to finish, so work.bound is set before it is used.
  WaitForSingleObject(other.get(), INFINITE);
  base::scoped_refptr<base::Task> bound(work.bound);
  bound->Run();  // On the owner's thread: no report.
  EXPECT_EQ(1, target.hits());
  // Exactly one report is expected: the dereference on the other thread, and neither the Bind
  // there nor the Run here.
  ASSERT_EQ(1u, recorder_.failures().size());
  EXPECT_NE(std::string::npos, recorder_.failures()[0].find("weak_ptr.h"))
      << recorder_.failures()[0];
}

TEST(BindTest, EmptyDelegatesRunWithoutEffect) {
  std::vector<std::string> calls;
  g_calls = &calls;
  // Both the object and the method are null, so Run returns before any call.
  base::scoped_refptr<base::Task> no_object_no_code(
      fastdelegate::Bind(static_cast<Target*>(nullptr),
                         static_cast<void (Target::*)(int)>(nullptr), 1));
  base::scoped_refptr<base::Task> no_function(fastdelegate::Bind(
      static_cast<void (*)(void*)>(nullptr), static_cast<void*>(nullptr)));
  // A Task with neither closure must also run without effect.
  base::scoped_refptr<base::Task> no_closure(new base::Task(nullptr, nullptr));
  no_object_no_code->Run();
  no_function->Run();
  no_closure->Run();
  EXPECT_TRUE(calls.empty());
  g_calls = nullptr;
}

}  // namespace
