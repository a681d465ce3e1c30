#pragma once

#include <cstdint>
#include <string_view>

#include "transport/CatalogMessage.h"
#include "transport/TransportProperties.h"
#include "transport/TransportSystem.h"

// The messages the window transport's tests, helpers and timing programs exchange. The
// reference main process knows them only from its scenario files, by name.
namespace kw::transport::test {

// The properties every test message carries.
class TWinTestMessageBase {
 protected:
  explicit TWinTestMessageBase(TtsProperties& AProperties)
      : Url(AProperties.AddNew<TtsStringProperty>(u"Url")),
        Answer(AProperties.AddNew<TtsDWORDProperty>(u"Answer")),
        Data(AProperties.AddNew<TtsStreamProperty>(u"Data")) {}

 public:
  TtsStringProperty* Url;
  TtsDWORDProperty* Answer;
  TtsStreamProperty* Data;
};

// A request as the catalog's are: sent and waited for up to 13 s without pumping.
class TWinTestRequest final : public TkwmCustomMessage, public TWinTestMessageBase {
 public:
  static constexpr std::u16string_view ClassName = u"TWinTestRequest";
  TWinTestRequest() : TWinTestMessageBase(FProperties) {}
  std::u16string_view GetClassName() const override { return ClassName; }
};

// A request whose sender gives up after a short while, for the cases nobody answers.
class TWinShortRequest final : public TkwmCustomMessage, public TWinTestMessageBase {
 public:
  static constexpr std::u16string_view ClassName = u"TWinShortRequest";
  static constexpr uint32_t Timeout = 400;
  TWinShortRequest() : TWinTestMessageBase(FProperties) {}
  std::u16string_view GetClassName() const override { return ClassName; }
  uint32_t SendTimeout() const override { return Timeout; }
};

// A request whose sender keeps dispatching its own window messages while it waits.
class TWinNonBlockingRequest final : public TkwmCustomMessage, public TWinTestMessageBase {
 public:
  static constexpr std::u16string_view ClassName = u"TWinNonBlockingRequest";
  TWinNonBlockingRequest() : TWinTestMessageBase(FProperties) {}
  std::u16string_view GetClassName() const override { return ClassName; }
  bool SendNonBlocking() const override { return true; }
};

// A one-way message.
class TWinTestNotice final : public TtsCustomMessage, public TWinTestMessageBase {
 public:
  static constexpr std::u16string_view ClassName = u"TWinTestNotice";
  TWinTestNotice() : TWinTestMessageBase(FProperties) {}
  std::u16string_view GetClassName() const override { return ClassName; }
  TtsDispatchMethod DispatchMethod() const override { return TtsDispatchMethod::tdmPost; }
  uint32_t SendTimeout() const override { return 0; }
};

// A request that carries a password.
class TWinSecretRequest final : public TkwmCustomMessage, public TWinTestMessageBase {
 public:
  static constexpr std::u16string_view ClassName = u"TWinSecretRequest";
  TWinSecretRequest()
      : TWinTestMessageBase(FProperties), Password(FProperties.AddNew<TtsStringProperty>(u"Password")) {}
  std::u16string_view GetClassName() const override { return ClassName; }
  bool CarriesSecrets() const override { return true; }

  TtsStringProperty* Password;
};

inline void RegisterWinTestMessages() {
  RegisterMessageClass<TWinTestRequest>();
  RegisterMessageClass<TWinShortRequest>();
  RegisterMessageClass<TWinNonBlockingRequest>();
  RegisterMessageClass<TWinTestNotice>();
  RegisterMessageClass<TWinSecretRequest>();
}

}  // namespace kw::transport::test
