#include "SceneReports.h"

#include <algorithm>
#include <map>
#include <optional>

#include "AgentScene.h"
#include "PropertyJson.h"

namespace kw::e2e {

using nlohmann::json;

namespace {

// One kind of message: its class and, where one class carries two meanings, the value of the
// property that tells them apart.
struct TMessageKind {
  const char* Class;
  const char* Property;
  std::optional<bool> When;
  const char* Name;
};

// What the agent sends the main process.
const TMessageKind Reports[] = {
    {"TkwmTraceConfiguration",
     nullptr,
     {},
     "trace configuration asked (each TileAgent.exe asks once as it starts)"},
    {"TkwmTryToFillAccountInfo", "ShowChooseLoginDialogOnly", true,
     "password box selected (the user is in the password box of a known form: offer the logins)"},
    {"TkwmTryToFillAccountInfo", "ShowChooseLoginDialogOnly", false,
     "form detected (a login form was found: fill it or offer the logins)"},
    {"TkwmMetroInvokedEvent", nullptr, {}, "credentials submitted (the user signed in: offer to save them)"},
};

// What the main process sends the agent.
const TMessageKind Commands[] = {
    {"TkwmFill", nullptr, {}, "fill the form with a login"},
    {"TkwmChooseLogin", nullptr, {}, "let the user choose one of the account's logins"},
    {"TkwmAddMetroAccount", nullptr, {}, "offer to save the account"},
    {"TkwmMetroUnlockRequestMessage", nullptr, {}, "open or close the master-password dialog"},
};

template <size_t N>
std::string NameIn(const TMessageKind (&AKinds)[N], const json& ALine) {
  const std::string messageClass = ALine.value("class", "");
  for (const TMessageKind& kind : AKinds) {
    if (messageClass != kind.Class) continue;
    if (kind.Property) {
      const json* value = PropertyValue(ALine, kind.Property);
      if (!value || !value->is_boolean() || value->get<bool>() != *kind.When) continue;
    }
    return kind.Name;
  }
  return messageClass;
}

}  // namespace

const char* const EmptyPasswordUnderWine =
    "Under Wine the submitted password arrives empty, and that is Wine, not the agent: Wine's "
    "accessibility layer refuses the value of a password box to every caller (get_accValue "
    "answers E_ACCESSDENIED, 0x80070005), and under Wine the agent reads the boxes through it. "
    "The login, in a plain box, arrives whole.";

std::string Wrapped(const std::string& AText, const std::string& AIndent) {
  std::string text, line;
  size_t start = 0;
  while (start < AText.size()) {
    size_t end = AText.find(' ', start);
    if (end == std::string::npos) end = AText.size();
    const std::string word = AText.substr(start, end - start);
    if (!line.empty() && AIndent.size() + line.size() + 1 + word.size() > 100) {
      text += (text.empty() ? "" : "\n") + AIndent + line;
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  if (!line.empty()) text += (text.empty() ? "" : "\n") + AIndent + line;
  return text;
}

std::string ShownPath(std::u16string_view APath) {
  std::string path = kwcore::ToUtf8(APath);
  if (path.rfind("Z:", 0) != 0) return path;
  path.erase(0, 2);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string ValueText(const json& AReceived, std::string_view AName) {
  const json* property =
      AReceived.contains("properties") ? test::FindProperty(AReceived.at("properties"), AName) : nullptr;
  if (!property) return "(absent)";
  if (property->contains("secret")) {
    return "of " + std::to_string(property->at("secret").value("length", 0)) + " characters";
  }
  const json& value = property->value("value", json());
  return value.is_string() ? "\"" + value.get<std::string>() + "\"" : value.dump();
}

std::string ReportName(const json& AReceived) { return NameIn(Reports, AReceived); }

std::string CommandName(const json& ASent) { return NameIn(Commands, ASent); }

std::string DescribeReport(const json& AReceived) {
  const std::string messageClass = AReceived.value("class", "");
  std::string text = ReportName(AReceived);
  if (messageClass == "TkwmTryToFillAccountInfo") {
    text += "\n      form " + ValueText(AReceived, "ID") + " named " + ValueText(AReceived, "Name") + " of " +
            ValueText(AReceived, "Link") + ", password box at " + ValueText(AReceived, "Rect");
  } else if (messageClass == "TkwmMetroInvokedEvent") {
    text += "\n      form " + ValueText(AReceived, "ID") + ": login " + ValueText(AReceived, "Login") +
            ", password " + ValueText(AReceived, "Password");
  }
  return text;
}

std::vector<std::string> SummarizeMainProcessLog(const std::vector<json>& ALines) {
  std::vector<std::string> order;
  std::map<std::string, int> counts;
  for (const json& line : ALines) {
    const std::string event = line.value("event", "");
    std::string key;
    if (event == "received") {
      key = "received " + line.value("class", "") + ": " + ReportName(line);
    } else if (event == "sent") {
      key = "sent     " + line.value("class", "") + ": " + CommandName(line);
    } else {
      continue;
    }
    if (counts[key]++ == 0) order.push_back(key);
  }
  std::vector<std::string> summary;
  for (const std::string& key : order) summary.push_back(std::to_string(counts[key]) + " x " + key);
  return summary;
}

}  // namespace kw::e2e
