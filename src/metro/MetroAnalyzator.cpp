#include "metro/MetroAnalyzator.h"

#include "metro/AutomationHelpers.h"
#include "trace/MetroTrace.h"
#include "util/Exceptions.h"
#include "util/ScopeExit.h"
#include "util/TextConversion.h"

namespace kw::metro {

namespace {

// A box holds what the user typed, a password box its password: never a page's address or
// title. An element whose kind cannot be read counts as one.
bool IsBox(TElementReader& AReader, const TElement& AElement) {
  const auto controlType = ReadInt(AReader, AElement, TPropertyId::ControlType);
  return !controlType || *controlType == TControlTypeId::Edit ||
         ReadBool(AReader, AElement, TPropertyId::IsPassword).value_or(true);
}

}  // namespace

bool TMetroAnalyzator::Analyze(TElementReader& AReader, const TElement& AElement, TAnalysis& AAnalysis) {
  AAnalysis = {};
  KW_METRO_TRACE(u"MetroAnalyzator.Analyze BEGIN >>>");
  auto report = ScopeExit([&]() noexcept {
    try {
      KW_METRO_TRACE(u"MetroAnalyzator.Analyze END <<<");
      KW_METRO_TRACE(u" ------------------- Analyze Result -------------------");
      KW_METRO_TRACE(u"--- Name: [%1]", AAnalysis.Name);
      KW_METRO_TRACE(u"--- Link: [%1]", AAnalysis.Link);
      LogElementInfo(AReader, AAnalysis.RootControl, u"--- RootControl: >>> ");
      LogElementInfo(AReader, AAnalysis.Login, u"--- Login: >>> ");
      LogElementInfo(AReader, AAnalysis.Password, u"--- Password: >>> ");
      KW_METRO_TRACE(u" ------------------------------------------------------");
    } catch (...) {
      // Reading the elements for the report ran out of memory: the report stays short.
    }
  });

  TFormInfo info;
  if (!GetFormInfo(AReader, AElement, info)) {
    KW_METRO_TRACE(u"not GetFormInfo ");
    return false;
  }
  AAnalysis.Name = info.Name;
  AAnalysis.Link = info.Link;
  AAnalysis.RootControl = info.RootControl;
  AAnalysis.Password = info.PasswordControl;
  // The login box is searched for in the password box's ancestors, nearest first, up to the
  // form's root and never above it: above the root lie other applications' boxes.
  if (SameElements(AReader, info.PasswordControl, info.RootControl)) return false;
  for (TElement container = GetParentElement(AReader, info.PasswordControl); container;
       container = GetParentElement(AReader, container)) {
    if (TrySearchFormControls(AReader, container, info.ProcessId, AAnalysis.Password, AAnalysis.Login)) {
      AAnalysis.Scope = {info.Window, container};
      return true;
    }
    if (SameElements(AReader, container, info.RootControl)) break;
  }
  return false;
}

const TKnownForm* TMetroAnalyzator::KnownFormOf(TElementReader& AReader, const TElement& AElement,
                                                const TElement& AWindow, std::span<const TKnownForm> AKnown) {
  const TKnownForm* found = nullptr;
  for (const TKnownForm& form : AKnown) {
    if (!SameElements(AReader, form.Scope.Window, AWindow)) continue;
    // Two forms known in one window: the window's own search decides between them.
    if (found) return nullptr;
    found = &form;
  }
  if (!found || !found->Scope.Container || !found->Password) return nullptr;
  // Another password box has the focus: the window may hold more than the form knows of.
  if (ReadBool(AReader, AElement, TPropertyId::IsPassword).value_or(true) &&
      !SameElements(AReader, AElement, found->Password)) {
    return nullptr;
  }
  return found;
}

bool TMetroAnalyzator::GetFormInfo(TElementReader& AReader, const TElement& AElement, TFormInfo& AInfo,
                                   std::span<const TKnownForm> AKnown) {
  AInfo = {};
  KW_METRO_BRACKET(bracket, u"GetFormInfo >>>", u"GetFormInfo <<<");
  auto closing =
      ScopeExit([&]() noexcept { KW_METRO_TRACE(u"Name: [%1], Link: [%2]", AInfo.Name, AInfo.Link); });

  AInfo.RootControl = FindParentByControlType(AReader, AElement, TControlTypeId::Window);
  LogElementInfo(AReader, AInfo.RootControl, u"RootControl");
  if (!AInfo.RootControl) return false;
  AInfo.Window = AInfo.RootControl;
  size_t count = 0;
  AInfo.PasswordControl = FindPasswordElement(AReader, AInfo.RootControl, count,
                                              KnownFormOf(AReader, AElement, AInfo.Window, AKnown));
  if (!AInfo.PasswordControl) {
    KW_METRO_TRACE(u"APasswordControl = nil");
    return false;
  }
  const bool isWebContent = IsInternetExplorerServer(AReader, AInfo.PasswordControl, AInfo) ||
                            IsMozilla(AReader, AInfo.PasswordControl, AInfo);
  LogElementInfo(AReader, AInfo.RootControl, u"RootControl: ");
  // No root here: the Mozilla test found no document above the password box.
  const auto processId = ReadInt(AReader, AInfo.RootControl, TPropertyId::ProcessId);
  AInfo.ProcessId = static_cast<uint32_t>(processId.value_or(0));
  if (!isWebContent) {
    if (AInfo.RootControl) {
      AInfo.Name = ReadText(AReader, AInfo.RootControl, TPropertyId::Name).value_or(u"");
      if (processId) AInfo.Link = GetProcessFileName(AReader, AInfo.RootControl, AInfo.ProcessId);
    }
    KW_METRO_TRACE(u" --- not isWebAccount --- ");
    KW_METRO_TRACE(u"PID: %1", processId.value_or(0));
  }
  // A password box of a process that has nothing to do with the form's root (a window hosting
  // another application's content) would have the root's credentials written into it.
  const auto passwordProcessId = ReadInt(AReader, AInfo.PasswordControl, TPropertyId::ProcessId);
  if (!AInfo.Link.empty() &&
      (!processId || !IsFormProcess(AReader, AInfo.ProcessId, AInfo.PasswordControl))) {
    KW_METRO_TRACE(u"Password control of process %1 is not in the form's process %2",
                   passwordProcessId.value_or(0), processId.value_or(0));
    AInfo.Link.clear();
  }
  return !AInfo.Link.empty();
}

bool TMetroAnalyzator::IsInternetExplorerServer(TElementReader& AReader, const TElement& APassword,
                                                TFormInfo& AInfo) {
  auto [server, below] = FindParentByClassName(AReader, APassword, u"Internet Explorer_Server");
  if (!server) return false;
  AInfo.RootControl = server;
  KW_METRO_TRACE(u" --------- isInternetExplorerServer --------------");
  if (!below) below = GetFirstChildElement(AReader, server);
  if (!below) return true;
  LogElementInfo(AReader, below, u"--------------------------------");
  // The element below the server is the page's document, unless it is a box: a password box
  // right below the server would give its password as the page's address. The server itself
  // then speaks for the page.
  const TElement page = IsBox(AReader, below) ? server : below;
  if (IsBox(AReader, page)) return true;
  AInfo.Name = ReadText(AReader, page, TPropertyId::Name).value_or(u"");
  // The address the engine gives; nothing the page itself names (a title) stands in for it.
  AInfo.Link = GetLegacyIAccessibleValue(AReader, page).value_or(u"");
  return true;
}

bool TMetroAnalyzator::IsFormProcess(TElementReader& AReader, uint32_t ARootProcessId,
                                     const TElement& AElement) {
  const auto processId = ReadInt(AReader, AElement, TPropertyId::ProcessId);
  if (!processId || ARootProcessId == 0) return false;
  const auto id = static_cast<uint32_t>(*processId);
  return id == ARootProcessId || AReader.ParentProcessId(id) == ARootProcessId;
}

bool TMetroAnalyzator::IsMozilla(TElementReader& AReader, const TElement& APassword, TFormInfo& AInfo) {
  const auto className = ReadText(AReader, AInfo.RootControl, TPropertyId::ClassName);
  if (!className || !SameText(*className, u"MozillaWindowClass")) return false;
  AInfo.RootControl = FindParentByControlType(AReader, APassword, TControlTypeId::Document);
  if (!AInfo.RootControl) return false;
  KW_METRO_TRACE(u" --------- is Mozilla --------------");
  AInfo.Name = ReadText(AReader, AInfo.RootControl, TPropertyId::Name).value_or(u"");
  AInfo.Link = GetValue(AReader, AInfo.RootControl).value_or(u"");
  return true;
}

std::u16string TMetroAnalyzator::GetProcessFileName(TElementReader& AReader, const TElement& ARoot,
                                                    uint32_t AProcessId) {
  if (auto known = AReader.KnownProcessFileName(ARoot, AProcessId)) return *known;
  try {
    TProcessImage image = AReader.Automation().OpenProcessImage(AProcessId);
    KW_METRO_TRACE(u"hProcess: %1", image.Handle);
    if (!image.Handle) return {};
    AReader.RememberProcessFileName(ARoot, AProcessId, image.Path);
    return image.Path;
  } catch (const Exception& error) {
    KW_METRO_TRACE(u"EXCEPTION !!!: %1", error.Message());
  } catch (const std::exception& error) {
    KW_METRO_TRACE(u"EXCEPTION !!!: %1", std::string_view(error.what()));
  }
  return {};
}

TElement TMetroAnalyzator::FindPasswordElement(TElementReader& AReader, const TElement& AContainer,
                                               size_t& ACount, const TKnownForm* AKnown) {
  KW_METRO_BRACKET(bracket, u"FindPasswordElement >>>", u"FindPasswordElement <<<");
  ACount = 0;
  if (!AContainer) return nullptr;
  const TCondition condition =
      TCondition::And(TCondition::Property(TPropertyId::ControlType, TControlTypeId::Edit),
                      TCondition::And(TCondition::Property(TPropertyId::IsPassword, true),
                                      TCondition::Property(TPropertyId::IsEnabled, true)));
  const std::optional<TElementArray> found = [&]() -> std::optional<TElementArray> {
    if (AKnown) {
      // The known form's own box, alone in its container, is what the window's search found
      // when the form was detected; anything else there, and the window is searched.
      auto known = AReader.FindAll(AKnown->Scope.Container, TTreeScope::Descendants, condition);
      if (known && known->size() == 1 && SameElements(AReader, known->front(), AKnown->Password))
        return known;
    }
    return AReader.FindAll(AContainer, TTreeScope::Descendants, condition);
  }();
  if (!found) {
    KW_METRO_TRACE(u"Password is not found >>> Exit");
    return nullptr;
  }
  ACount = found->size();
  KW_METRO_TRACE(u"..Len = %1", static_cast<int64_t>(ACount));
  if (ACount == 0) {
    KW_METRO_TRACE(u"..Password control count = 0");
    return nullptr;
  }
  if (ACount > 1) {
    // A new password and its confirmation: no login form.
    KW_METRO_TRACE(u"..Password control count > 1 !!!!!!!!", static_cast<int64_t>(ACount));
    return nullptr;
  }
  const TElement& element = found->front();
  if (element) {
    KW_METRO_TRACE(u"Result: [%1] (%2)", ReadText(AReader, element, TPropertyId::Name).value_or(u""),
                   GetRuntimeIdString(AReader, element));
  } else {
    KW_METRO_TRACE(u"Result = nil");
  }
  return element;
}

bool TMetroAnalyzator::TrySearchFormControls(TElementReader& AReader, const TElement& AContainer,
                                             uint32_t AProcessId, TElement& APassword, TElement& ALogin) {
  KW_METRO_BRACKET(bracket, u" --- TrySearchFormControls >>> ", u" --- TrySearchFormControls <<< ");
  KW_METRO_TRACE(u" -------------------------------");
  LogElementInfo(AReader, AContainer, u"ParentControl: ");
  KW_METRO_TRACE(u" -------------------------------");
  ALogin = nullptr;
  size_t count = 0;
  APassword = FindPasswordElement(AReader, AContainer, count);
  if (!APassword) {
    KW_METRO_TRACE(u"Password = nil >> Exit;");
    return false;
  }
  KW_METRO_TRACE(u"Password: [%1] (ID:%2)", ReadText(AReader, APassword, TPropertyId::Name).value_or(u""),
                 GetRuntimeIdString(AReader, APassword));
  ALogin = FindLoginControl(AReader, AContainer, APassword, AProcessId);
  if (ALogin) {
    KW_METRO_TRACE(u"Login: [%1] (ID:%2)", ReadText(AReader, ALogin, TPropertyId::Name).value_or(u""),
                   GetRuntimeIdString(AReader, ALogin));
  } else {
    KW_METRO_TRACE(u"Login = nil");
  }
  return ALogin != nullptr;
}

}  // namespace kw::metro
