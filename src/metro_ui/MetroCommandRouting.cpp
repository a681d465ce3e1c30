// The four commands that reach this process's listener, each handed to the notification
// layer with the values it carries: three from the main process, and the lost-focus notice
// from this process's agent.
#include <optional>
#include <utility>

#include "metro_ui/MetroNotification.h"
#include "trace/MetroTrace.h"

namespace kw::metro_ui {

namespace {

template <class TMessage>
using THandler = transport::TtsMessageEvent<TMessage>;

}  // namespace

void TMetroNotification::SubscribeCommands(transport::TtsCustomListener& AListener) {
  UnsubscribeCommands();
  FListener = &AListener;
  AListener.Subscribe<TkwmChooseLogin>(
      THandler<TkwmChooseLogin>::Bind<&TMetroNotification::HandleChooseLogin>(this));
  AListener.Subscribe<TkwmMetroFormLostFocusNotifyEvent>(
      THandler<TkwmMetroFormLostFocusNotifyEvent>::Bind<&TMetroNotification::HandleMetroFormLostFocus>(this));
  AListener.Subscribe<TkwmAddMetroAccount>(
      THandler<TkwmAddMetroAccount>::Bind<&TMetroNotification::HandleAddMetroAccount>(this));
  AListener.Subscribe<TkwmMetroUnlockRequestMessage>(
      THandler<TkwmMetroUnlockRequestMessage>::Bind<&TMetroNotification::HandleMetroUnlockRequest>(this));
}

void TMetroNotification::UnsubscribeCommands() {
  transport::TtsCustomListener* listener = std::exchange(FListener, nullptr);
  if (!listener) return;
  listener->Unsubscribe<TkwmChooseLogin>(
      THandler<TkwmChooseLogin>::Bind<&TMetroNotification::HandleChooseLogin>(this));
  listener->Unsubscribe<TkwmMetroFormLostFocusNotifyEvent>(
      THandler<TkwmMetroFormLostFocusNotifyEvent>::Bind<&TMetroNotification::HandleMetroFormLostFocus>(this));
  listener->Unsubscribe<TkwmAddMetroAccount>(
      THandler<TkwmAddMetroAccount>::Bind<&TMetroNotification::HandleAddMetroAccount>(this));
  listener->Unsubscribe<TkwmMetroUnlockRequestMessage>(
      THandler<TkwmMetroUnlockRequestMessage>::Bind<&TMetroNotification::HandleMetroUnlockRequest>(this));
}

// A command that fails is traced and goes no further: the listener would drop its error
// unseen.

void TMetroNotification::HandleChooseLogin(TkwmChooseLogin& AMessage) {
  KW_METRO_TRACE(u"<Incoming message>: kwmChooseLogin");
  try {
    const TMetroAccount& account = AMessage.Account();
    KW_METRO_TRACE(u"ID: [%p], Account: [%p], LoginID: [%p]", AMessage.ID(), account.ID(),
                   AMessage.LoginID());
    ChooseLogin(AMessage.ID(), account, AMessage.ControlRect(), AMessage.LoginID());
  } catch (...) {
    trace::TraceCurrentException();
  }
}

void TMetroNotification::HandleMetroFormLostFocus(TkwmMetroFormLostFocusNotifyEvent& AMessage) {
  KW_METRO_TRACE(u"<Incoming message>: kwmMetroFormLostFocusNotifyEvent");
  try {
    CloseGUI(AMessage.OldAuthFormID(), AMessage.NewAuthFormID());
  } catch (...) {
    trace::TraceCurrentException();
  }
}

void TMetroNotification::HandleAddMetroAccount(TkwmAddMetroAccount& AMessage) {
  KW_METRO_TRACE(u"<Incoming message>: kwmAddMetroAccount");
  try {
    const std::optional<TAddMetroAccountMode> mode = AMessage.AddMetroAccountMode();
    KW_METRO_TRACE(u"Mode: %p, ID: [%p], Link: [%p], Name: [%p], Login: [%p]",
                   mode ? static_cast<int32_t>(*mode) : -1, AMessage.ID(), AMessage.Link(), AMessage.Name(),
                   AMessage.Login());
    if (!mode) {
      // A mode this program does not know asks for a dialog it cannot show.
      KW_METRO_TRACE(u"AddMetroAccountMode unknown: no dialog is opened");
      return;
    }
    AddNewAccount(*mode, AMessage.ID(), AMessage.Link(), AMessage.Name(), AMessage.Login(),
                  AMessage.Password());
  } catch (...) {
    trace::TraceCurrentException();
  }
}

void TMetroNotification::HandleMetroUnlockRequest(TkwmMetroUnlockRequestMessage& AMessage) {
  KW_METRO_TRACE(u"<Incoming message>: kwmMetroUnlockRequestMessage");
  try {
    ShowMasterPasswordDialog(AMessage.ShowDialog());
  } catch (...) {
    trace::TraceCurrentException();
  }
}

}  // namespace kw::metro_ui
