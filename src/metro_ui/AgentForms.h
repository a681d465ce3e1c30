#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// What the agent tells this process's main thread of its forms beside its messages, shared
// by the agent, which notes, and the notification layer, which asks. Form identifiers compare
// without regard to letter case, as the agent finds its forms. Any thread.
//
// Reports awaiting an answer. A choose-login command is the main process's answer to the
// agent's report of a form; the window transport cannot tell who posted a command, so one
// that answers no report may come from any local process, and it writes nothing into a form
// without asking the user. A form is noted as the agent's report of it goes to the main
// process, taken by the first command for it whatever that command asks, and forgotten when
// the focus leaves the form.
//
// Forms gone. A form that no longer stands leaves the agent; a dialog opened for it has
// nothing left to fill.
namespace kw::metro_ui {

class TAgentForms {
 public:
  // How many gone forms are remembered, the latest.
  static constexpr size_t GoneKept = 64;

  void NoteReported(std::u16string_view AFormID);
  // True, and the report is answered, when one of the form awaited its answer.
  bool TakeAnswer(std::u16string_view AFormID);
  void ForgetReport(std::u16string_view AFormID);

  void NoteGone(std::u16string_view AFormID);
  bool IsGone(std::u16string_view AFormID);

 private:
  std::mutex FLock;
  std::vector<std::u16string> FReported;
  std::deque<std::u16string> FGone;
};

}  // namespace kw::metro_ui
