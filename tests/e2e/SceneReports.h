#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// What the main process's log holds, in words a newcomer reads: each report of the agent
// and each command of the main process by what it means, for the scene and for trying the
// agent on another application. A message class the tables do not know reads as its name.
namespace kw::e2e {

// "password box selected", "form detected", "credentials submitted", ...: what a line the
// main process logged as received means; its class when no row of the table knows it.
std::string ReportName(const nlohmann::json& AReceived);
// The report's name and what it carries, on one line.
std::string DescribeReport(const nlohmann::json& AReceived);
// What a command the main process sent (a "sent" line) asks of the agent.
std::string CommandName(const nlohmann::json& ASent);

// Counts of what the main process received and sent, in the order each kind first came,
// one line each: "2 x TkwmTryToFillAccountInfo: ...".
std::vector<std::string> SummarizeMainProcessLog(const std::vector<nlohmann::json>& ALines);

// Why a submitted password arrives empty under Wine, said where it happens.
extern const char* const EmptyPasswordUnderWine;

// AText in lines of at most 100 characters, each after AIndent.
std::string Wrapped(const std::string& AText, const std::string& AIndent);
// A path under Wine's drive Z: as Linux names it; any other as it is.
std::string ShownPath(std::u16string_view APath);

// The text a property's value has in the log: text as itself, a secret as its length.
std::string ValueText(const nlohmann::json& AReceived, std::string_view AName);

}  // namespace kw::e2e
