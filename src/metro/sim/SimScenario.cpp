#include "metro/sim/SimScenario.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>

#include "util/Exceptions.h"
#include "util/TextConversion.h"

namespace kw::metro {

namespace {

using nlohmann::json;

[[noreturn]] void Fail(const std::string& AWhat) { throw Exception(u"Scenario: " + AnsiToUnicode(AWhat)); }

std::u16string Text(const json& AValue) {
  if (!AValue.is_string()) Fail("a text is expected, not " + AValue.dump());
  auto text = Utf8ToUtf16(AValue.get<std::string>());
  if (!text) Fail("a text is not UTF-8");
  return *text;
}

int32_t ControlType(const json& AValue) {
  static const std::map<std::string, int32_t> names = {
      {"Button", TControlTypeId::Button}, {"CheckBox", TControlTypeId::CheckBox},
      {"Edit", TControlTypeId::Edit},     {"Hyperlink", TControlTypeId::Hyperlink},
      {"List", TControlTypeId::List},     {"ListItem", TControlTypeId::ListItem},
      {"Text", TControlTypeId::Text},     {"Custom", TControlTypeId::Custom},
      {"Group", TControlTypeId::Group},   {"Document", TControlTypeId::Document},
      {"Window", TControlTypeId::Window}, {"Pane", TControlTypeId::Pane},
  };
  if (AValue.is_number_integer()) return AValue.get<int32_t>();
  auto name = names.find(AValue.is_string() ? AValue.get<std::string>() : std::string());
  if (name == names.end()) Fail("no control type " + AValue.dump());
  return name->second;
}

TRect Rect(const json& AValue) {
  if (!AValue.is_array() || AValue.size() != 4) Fail("a rectangle is [left, top, right, bottom]");
  return {AValue[0].get<int32_t>(), AValue[1].get<int32_t>(), AValue[2].get<int32_t>(),
          AValue[3].get<int32_t>()};
}

void AppendChildren(const json& AChildren, const std::string& ASuffix, std::vector<TSimElementSpec>& ATarget);

TSimElementSpec Element(const json& AValue, const std::string& ASuffix) {
  if (!AValue.is_object()) Fail("an element is an object, not " + AValue.dump());
  TSimElementSpec spec;
  for (const auto& [field, value] : AValue.items()) {
    if (field == "id") {
      spec.Key = value.get<std::string>() + ASuffix;
    } else if (field == "type") {
      spec.ControlType = ControlType(value);
    } else if (field == "name") {
      spec.Name = Text(value);
    } else if (field == "automationId") {
      spec.AutomationId = Text(value);
    } else if (field == "className") {
      spec.ClassName = Text(value);
    } else if (field == "processId") {
      spec.ProcessId = value.get<int32_t>();
    } else if (field == "runtimeId") {
      spec.HasRuntimeId = !value.is_null();
      if (spec.HasRuntimeId) spec.RuntimeId = value.get<std::vector<int32_t>>();
    } else if (field == "rect") {
      spec.Rect = Rect(value);
    } else if (field == "enabled") {
      spec.IsEnabled = value.get<bool>();
    } else if (field == "password") {
      spec.IsPassword = value.get<bool>();
    } else if (field == "offscreen") {
      spec.IsOffscreen = value.get<bool>();
    } else if (field == "value") {
      TSimValue box;
      if (value.is_object()) {
        box.Text = value.contains("text") ? Text(value["text"]) : std::u16string();
        box.ReadOnly = value.value("readOnly", false);
        box.Refuses = value.value("refuses", false);
      } else {
        box.Text = Text(value);
      }
      spec.Value = box;
    } else if (field == "legacyValue") {
      spec.LegacyValue = value.is_null() ? std::optional<std::u16string>() : Text(value);
    } else if (field == "window") {
      spec.Window = TSimWindow{value.value("topmost", false), value.value("canMaximize", true),
                               value.value("canMinimize", true)};
    } else if (field == "children") {
      AppendChildren(value, ASuffix, spec.Children);
    } else if (field != "comment") {
      Fail("an element has no field " + field);
    }
  }
  return spec;
}

void AppendChildren(const json& AChildren, const std::string& ASuffix,
                    std::vector<TSimElementSpec>& ATarget) {
  if (!AChildren.is_array()) Fail("children are an array");
  for (const json& child : AChildren) {
    if (child.contains("repeat")) {
      const int count = child["repeat"].get<int>();
      for (int i = 1; i <= count; ++i)
        ATarget.push_back(Element(child.at("element"), ASuffix + "#" + std::to_string(i)));
    } else if (child.contains("nest")) {
      const int depth = child["nest"].get<int>();
      if (depth < 1) Fail("a nest is at least one deep");
      std::vector<TSimElementSpec> innermost;
      if (child.contains("children")) AppendChildren(child["children"], ASuffix, innermost);
      for (int level = depth; level >= 1; --level) {
        TSimElementSpec copy = Element(child.at("element"), ASuffix + "#" + std::to_string(level));
        copy.Children = std::move(innermost);
        innermost.clear();
        innermost.push_back(std::move(copy));
      }
      std::move(innermost.begin(), innermost.end(), std::back_inserter(ATarget));
    } else {
      ATarget.push_back(Element(child, ASuffix));
    }
  }
}

TSimFault Fault(const json& AStep, const char* AField, bool AHang) {
  TSimFault fault;
  if (!AutomationCallFromName(AStep[AField].get<std::string>(), fault.Call))
    Fail("no call " + AStep[AField].dump());
  fault.Key = AStep.value("element", std::string());
  fault.Times = AStep.value("times", -1);
  fault.After = AStep.value("after", 0);
  fault.Hang = AHang;
  return fault;
}

std::function<void(TSimDesktop&)> Step(const json& AStep) {
  auto key = [&](const char* AField) { return AStep[AField].get<std::string>(); };
  if (AStep.contains("focus")) return [k = key("focus")](TSimDesktop& ADesktop) { ADesktop.Focus(k); };
  if (AStep.contains("type")) {
    return
        [k = key("type"), text = Text(AStep.at("text"))](TSimDesktop& ADesktop) { ADesktop.Type(k, text); };
  }
  if (AStep.contains("invoke")) return [k = key("invoke")](TSimDesktop& ADesktop) { ADesktop.Invoke(k); };
  if (AStep.contains("close")) return [k = key("close")](TSimDesktop& ADesktop) { ADesktop.Close(k); };
  if (AStep.contains("replace")) {
    return [k = key("replace"), spec = Element(AStep.at("with"), {})](TSimDesktop& ADesktop) {
      ADesktop.Replace(k, spec);
    };
  }
  if (AStep.contains("fail"))
    return [f = Fault(AStep, "fail", false)](TSimDesktop& ADesktop) { ADesktop.AddFault(f); };
  if (AStep.contains("hang"))
    return [f = Fault(AStep, "hang", true)](TSimDesktop& ADesktop) { ADesktop.AddFault(f); };
  Fail("no script step " + AStep.dump());
}

json Parse(std::string_view AJson) {
  try {
    return json::parse(AJson.begin(), AJson.end(), nullptr, true, true);
  } catch (const json::exception& error) {
    Fail(error.what());
  }
}

}  // namespace

std::unique_ptr<TSimDesktop> LoadScenario(std::string_view AJson, int ADeliveryThreads) {
  const json scenario = Parse(AJson);
  auto desktop = std::make_unique<TSimDesktop>(ADeliveryThreads);
  try {
    for (const json& process : scenario.value("processes", json::array())) {
      TSimProcess entry;
      entry.Id = process.at("id").get<uint32_t>();
      if (process.contains("image") && !process["image"].is_null()) entry.Image = Text(process["image"]);
      if (process.contains("error")) entry.Error = Text(process["error"]);
      entry.ParentId = process.value("parent", 0u);
      desktop->AddProcess(entry);
    }
    if (scenario.contains("desktop")) {
      TSimElementSpec root = Element(scenario["desktop"], {});
      if (!scenario["desktop"].contains("type")) root.ControlType = TControlTypeId::Pane;
      if (!scenario["desktop"].contains("className")) root.ClassName = u"#32769";
      if (!scenario["desktop"].contains("name")) root.Name = u"Desktop";
      desktop->SetRoot(root);
    }
    std::vector<std::function<void(TSimDesktop&)>> script;
    for (const json& step : scenario.value("script", json::array())) script.push_back(Step(step));
    desktop->SetScript(std::move(script));
  } catch (const json::exception& error) {
    Fail(error.what());
  }
  return desktop;
}

std::unique_ptr<TSimDesktop> LoadScenarioFile(const std::string& AUtf8Path, int ADeliveryThreads) {
  std::ifstream file(std::filesystem::path(std::u8string(AUtf8Path.begin(), AUtf8Path.end())),
                     std::ios::binary);
  if (!file) Fail("cannot open " + AUtf8Path);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return LoadScenario(text, ADeliveryThreads);
}

TSimElementSpec ParseElementSpec(std::string_view AJson) {
  try {
    return Element(Parse(AJson), {});
  } catch (const json::exception& error) {
    Fail(error.what());
  }
}

}  // namespace kw::metro
