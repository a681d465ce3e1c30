#include "util/ClassRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kw {
namespace {

struct TShape {
  explicit TShape(std::u16string AName) : Name(std::move(AName)) {}
  virtual ~TShape() = default;
  virtual std::u16string_view GetClassName() const = 0;
  std::u16string Name;
};

struct TSquare : TShape {
  static constexpr std::u16string_view ClassName = u"TSquare";
  using TShape::TShape;
  std::u16string_view GetClassName() const override { return ClassName; }
};

struct TCircle : TShape {
  static constexpr std::u16string_view ClassName = u"TCircle";
  using TShape::TShape;
  std::u16string_view GetClassName() const override { return ClassName; }
};

// States its own name but answers with its base's: RegisterClass refuses it at compile time.
struct TForgetfulSquare : TSquare {
  [[maybe_unused]] static constexpr std::u16string_view ClassName = u"TForgetfulSquare";
  using TSquare::TSquare;
};

static_assert(DeclaresOwnGetClassName<TSquare>);
static_assert(DeclaresOwnGetClassName<TCircle>);
static_assert(!DeclaresOwnGetClassName<TForgetfulSquare>);

TEST(ClassRegistry, FindsClassesIgnoringCaseInRegistrationOrder) {
  TClassRegistry<TShape, std::u16string> registry;
  registry.RegisterClass<TSquare>();
  registry.RegisterClass<TCircle>();
  registry.RegisterClass<TSquare>();  // already there: ignored
  ASSERT_EQ(registry.Entries().size(), 2u);
  EXPECT_EQ(registry.Entries()[0].ClassName, u"TSquare");

  const auto* entry = registry.GetClassByName(u"tcIRCLE");
  ASSERT_NE(entry, nullptr);
  auto shape = entry->Create(u"wheel");
  EXPECT_EQ(shape->GetClassName(), u"TCircle");
  EXPECT_EQ(shape->Name, u"wheel");

  EXPECT_EQ(registry.GetClassByName(u"TTriangle"), nullptr);
}

}  // namespace
}  // namespace kw
