#include "util/NamedList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "util/TextConversion.h"
#include "util/TextFormat.h"

namespace kw {
namespace {

struct TItem {
  std::u16string FName;
  const std::u16string& Name() const { return FName; }
};

// A list and, beside it, the names it should hold, searched the plain way: after every
// change the list must find what the plain search finds, for every name it ever held.
class TCheckedList {
 public:
  void Add(std::u16string_view AName) {
    FList.Add(std::make_unique<TItem>(TItem{std::u16string(AName)}));
    FNames.emplace_back(AName);
    FProbes.emplace_back(AName);
  }
  void Delete(int32_t AIndex) {
    FList.Delete(AIndex);
    FNames.erase(FNames.begin() + AIndex);
  }
  void Rename(int32_t AIndex, std::u16string_view AName) {
    const std::u16string old = std::exchange(FList.Get(AIndex)->FName, std::u16string(AName));
    FList.Renamed(AIndex, old);
    FNames[AIndex] = AName;
    FProbes.emplace_back(AName);
  }
  void Clear() {
    FList.Clear();
    FNames.clear();
  }

  int32_t Count() const { return static_cast<int32_t>(FNames.size()); }
  // The plain search.
  int32_t Expected(std::u16string_view AName) const {
    for (size_t i = 0; i < FNames.size(); ++i) {
      if (SameText(FNames[i], AName)) return static_cast<int32_t>(i);
    }
    return -1;
  }

  void Check() const {
    ASSERT_EQ(FList.Count(), static_cast<int32_t>(FNames.size()));
    for (int32_t i = 0; i < FList.Count(); ++i) ASSERT_EQ(FList.Get(i)->Name(), FNames[i]) << i;
    for (const auto& probe : FProbes) {
      for (const auto& name : {probe, LowerCase(probe), u"X" + probe}) {
        ASSERT_EQ(FList.IndexOf(name), Expected(name)) << testing::PrintToString(Utf16ToUtf8(name));
      }
    }
  }

 private:
  TNamedList<TItem> FList;
  std::vector<std::u16string> FNames;
  std::vector<std::u16string> FProbes;
};

// AFrom, AFrom + 1, ... ATo - 1 as names "N<i>"; every third also repeats in upper case.
void AddRun(TCheckedList& AList, int AFrom, int ATo) {
  for (int i = AFrom; i < ATo; ++i) {
    AList.Add(u"n" + IntToStr(i));
    if (i % 3 == 0) AList.Add(u"N" + IntToStr(i));
  }
}

TEST(NamedList, FindsTheFirstOfEachNameIgnoringCaseThroughEveryChange) {
  struct Case {
    const char* name;
    std::function<void(TCheckedList&)> change;
  };
  // Short lists are searched directly, longer ones through the index: the cases cross that
  // length both ways.
  const Case cases[] = {
      {"a few", [](auto& l) { AddRun(l, 0, 4); }},
      {"many", [](auto& l) { AddRun(l, 0, 60); }},
      {"delete the first of a repeated name",
       [](auto& l) {
         AddRun(l, 0, 60);
         l.Delete(0);
       }},
      {"delete the second of a repeated name",
       [](auto& l) {
         AddRun(l, 0, 60);
         l.Delete(1);
       }},
      {"delete the last",
       [](auto& l) {
         AddRun(l, 0, 60);
         l.Delete(l.Expected(u"n59"));
       }},
      {"delete until short and add again",
       [](auto& l) {
         AddRun(l, 0, 30);
         while (l.Count() > 5) l.Delete(l.Count() / 2);
         AddRun(l, 30, 50);
       }},
      {"rename to a new name",
       [](auto& l) {
         AddRun(l, 0, 60);
         l.Rename(10, u"Fresh");
       }},
      {"rename only the letter case",
       [](auto& l) {
         AddRun(l, 0, 60);
         l.Rename(2, u"N2");
       }},
      {"rename the first of a repeated name away",
       [](auto& l) {
         AddRun(l, 0, 60);
         l.Rename(0, u"Other");
       }},
      {"rename a later item to an earlier name",
       [](auto& l) {
         AddRun(l, 0, 60);
         l.Rename(40, u"N5");
       }},
      {"rename an earlier item to a later name",
       [](auto& l) {
         AddRun(l, 0, 60);
         l.Rename(3, u"n50");
       }},
      {"clear and add again",
       [](auto& l) {
         AddRun(l, 0, 60);
         l.Clear();
         AddRun(l, 0, 20);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCheckedList list;
    c.change(list);
    list.Check();
  }
}

TEST(NamedList, GivesNothingOutsideItsRange) {
  TNamedList<TItem> list;
  list.Add(std::make_unique<TItem>(TItem{u"A"}));
  EXPECT_EQ(list.Get(0)->Name(), u"A");
  EXPECT_EQ(list.Get(1), nullptr);
  EXPECT_EQ(list.Get(-1), nullptr);
}

}  // namespace
}  // namespace kw
