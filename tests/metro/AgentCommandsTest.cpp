#include "metro/AgentCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "util/BinaryStream.h"
#include "util/SecuredMemoryStream.h"

namespace kw::metro {
namespace {

using metro_ui::TkwmFill;

std::unique_ptr<TkwmFill> Fill(std::u16string_view ALogin) {
  auto fill = std::make_unique<TkwmFill>();
  fill->SetID(u"42.7");
  fill->SetLink(u"app://mail");
  fill->SetLogin(ALogin);
  fill->SetPassword(u"pw");
  fill->SetAutoSubmit(true);
  return fill;
}

TEST(AgentCommands, FillsGivenThroughTheDispatcherAreTakenAllAtOnceOldestFirstAndWake) {
  auto commands = std::make_shared<TAgentCommands>();
  int woken = 0;
  commands->SetOnQueued([&] { ++woken; });
  TAgentCommandDispatcher dispatcher(commands);
  for (const char16_t* login : {u"alice", u"bob"}) EXPECT_TRUE(dispatcher.Dispatch(Fill(login).get()));
  EXPECT_EQ(woken, 2);
  const auto fills = commands->TakeFills();
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0]->Login(), u"alice");
  EXPECT_EQ(fills[1]->Login(), u"bob");
  EXPECT_EQ(fills[1]->ID(), u"42.7");
  EXPECT_EQ(fills[1]->Link(), u"app://mail");
  EXPECT_EQ(fills[1]->Password(), u"pw");
  EXPECT_TRUE(fills[1]->AutoSubmit());
  EXPECT_TRUE(commands->TakeFills().empty());
}

TEST(AgentCommands, WhatIsNoFillOfTheAgentIsRefused) {
  auto commands = std::make_shared<TAgentCommands>();
  TAgentCommandDispatcher dispatcher(commands);
  metro_ui::TkwmMetroInvokedEvent other;
  other.SetLogin(u"alice");
  EXPECT_FALSE(dispatcher.Dispatch(&other));
  metro_ui::TkwmAddMetroAccount request;
  EXPECT_FALSE(dispatcher.Dispatch(&request)) << "nothing that waits for an answer goes this way";

  ThSecuredMemoryStream truncated;
  ThStream(truncated).WriteWideStringInUTF8(TkwmFill::ClassName);
  ThStream(truncated).WriteInteger(3);  // three properties announced, none there
  truncated.SetPosition(0);
  EXPECT_FALSE(commands->Receive(truncated));
  EXPECT_EQ(commands->Count(), 0u);
}

TEST(AgentCommands, AnAgentThatTakesNothingHoldsNoMoreThanItsCapacity) {
  auto commands = std::make_shared<TAgentCommands>();
  TAgentCommandDispatcher dispatcher(commands);
  for (size_t i = 0; i < TAgentCommands::Capacity; ++i)
    ASSERT_TRUE(dispatcher.Dispatch(Fill(u"alice").get()));
  EXPECT_FALSE(dispatcher.Dispatch(Fill(u"one too many").get()));
  EXPECT_EQ(commands->Count(), TAgentCommands::Capacity);
  commands->TakeFills();
  EXPECT_TRUE(dispatcher.Dispatch(Fill(u"room again").get()));
}

}  // namespace
}  // namespace kw::metro
