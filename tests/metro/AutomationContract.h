#pragma once

// What every backend of the automation seam must do, shown on the plain sign-in page: the
// suite of AutomationContractTest.cpp, instantiated once per backend (the scripted desktop
// natively, the platform's backends under Wine, each against a page of the same shape).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "metro/Automation.h"

namespace kw::metro::test {

// The plain sign-in page on one backend: a session, handles of its elements by key (made
// without a call), and what the user does there.
class TContractDesktop {
 public:
  virtual ~TContractDesktop() = default;
  virtual TAutomation& Session() = 0;
  virtual TElement Element(std::string_view AKey, const TCacheRequest& ARequest = {}) = 0;
  virtual void Focus(std::string_view AKey) = 0;
  virtual void Type(std::string_view AKey, std::u16string_view AText) = 0;
  virtual void Invoke(std::string_view AKey) = 0;
  virtual void Close(std::string_view AKey) = 0;
  virtual void WaitForEvents() = 0;
  virtual std::string KeyOf(const TElement& AElement) = 0;
  // The box's text as the application holds it.
  virtual std::u16string Value(std::string_view AKey) = 0;
  // The page's process and the full path of its executable.
  virtual uint32_t ApplicationProcessId() = 0;
  virtual std::u16string ApplicationImage() = 0;
  // The process that started the page's; nothing where the desktop cannot say.
  virtual std::optional<uint32_t> ApplicationParentProcessId() = 0;
};

struct TBackend {
  const char* Name;
  std::function<std::unique_ptr<TContractDesktop>()> Make;
  friend void PrintTo(const TBackend& ABackend, std::ostream* AStream) { *AStream << ABackend.Name; }
};

class AutomationContract : public testing::TestWithParam<TBackend> {
 protected:
  void SetUp() override { FDesktop = GetParam().Make(); }
  TContractDesktop& Desktop() { return *FDesktop; }
  TAutomation& Session() { return FDesktop->Session(); }
  uint64_t Calls(TAutomationCall ACall) { return Session().Calls().Calls(ACall); }
  std::vector<std::string> Keys(const std::optional<TElementArray>& AElements) {
    std::vector<std::string> keys;
    for (const auto& element : AElements.value()) keys.push_back(FDesktop->KeyOf(element));
    return keys;
  }

 private:
  std::unique_ptr<TContractDesktop> FDesktop;
};

}  // namespace kw::metro::test
