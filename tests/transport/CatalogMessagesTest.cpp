#include "transport/CatalogClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "transport/MemoryTransport.h"
#include "util/Exceptions.h"

namespace kw::transport {
namespace {

using TkwmExecuteUrl = TkwmCatalogMessage<CatalogIndex(u"TkwmExecuteUrl")>;
using TkwmUseItem = TkwmCatalogMessage<CatalogIndex(u"TkwmUseItem")>;
using TkwmGetAccountInfo = TkwmCatalogMessage<CatalogIndex(u"TkwmGetAccountInfo")>;
using TkwmGetDBObjectsXml = TkwmCatalogMessage<CatalogIndex(u"TkwmGetDBObjectsXml")>;
using TkwmJCSetText = TkwmCatalogMessage<CatalogIndex(u"TkwmJCSetText")>;

class CatalogMessages : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterCatalogClasses(); }
};

TEST_F(CatalogMessages, AccessorsRaiseForAMemberThatIsMissingOrOfAnotherClass) {
  TkwmGetAccountInfo message;
  struct Case {
    const char* What;
    void (*Access)(TkwmGetAccountInfo&);
    std::u16string_view Error;
  };
  const Case cases[] = {
      {"a Boolean read as a string", [](TkwmGetAccountInfo& m) { m.GetString(u"IsWebBrowser"); },
       u"TkwmGetAccountInfo has no TtsStringProperty named \"IsWebBrowser\" (it is a TtsBooleanProperty)"},
      {"a string written as a DWORD", [](TkwmGetAccountInfo& m) { m.SetDWORD(u"AccountID", 1); },
       u"TkwmGetAccountInfo has no TtsDWORDProperty named \"AccountID\" (it is a TtsStringProperty)"},
      {"a group read as a rectangle", [](TkwmGetAccountInfo& m) { m.GetRect(u"ItemImage"); },
       u"TkwmGetAccountInfo has no TtsRectProperty named \"ItemImage\" (it is a TkwpItemImageProperty)"},
      {"a group taken for another group",
       [](TkwmGetAccountInfo& m) { m.Group<TkwpItemImagesProperty>(u"ItemImage"); },
       u"TkwmGetAccountInfo has no TkwpItemImagesProperty named \"ItemImage\" (it is a "
       u"TkwpItemImageProperty)"},
      {"a name it does not have", [](TkwmGetAccountInfo& m) { m.GetBoolean(u"Lock"); },
       u"TkwmGetAccountInfo has no TtsBooleanProperty named \"Lock\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    try {
      c.Access(message);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Error);
    }
  }
  EXPECT_FALSE(message.Properties().Modified());
}

TEST_F(CatalogMessages, AccessorsConvertTheStoredDWORD) {
  TkwmGetAccountInfo info;
  // Bit n for the option of ordinal n.
  info.SetSet(u"AddAccountAllowOptions",
              TkwmAddAccountOptions{TkwmAddAccountOption::aaAllowAdd, TkwmAddAccountOption::aaAddToUrlPath});
  EXPECT_EQ(info.GetDWORD(u"AddAccountAllowOptions"), 5u);
  const auto options = info.GetSet<TkwmAddAccountOptions>(u"AddAccountAllowOptions");
  EXPECT_TRUE(options.Contains(TkwmAddAccountOption::aaAddToUrlPath));
  EXPECT_FALSE(options.Contains(TkwmAddAccountOption::aaAddToUrl));
  info.SetDWORD(u"AddAccountAllowOptions", 0x80000100);
  EXPECT_TRUE(info.GetSet<TkwmAddAccountOptions>(u"AddAccountAllowOptions")
                  .Contains(TkwmAddAccountOption::aaAddToGeneralDomainName));
  EXPECT_EQ(info.GetSet<TkwmAddAccountOptions>(u"AddAccountAllowOptions").Mask(), 0x80000100u);

  TkwmJCSetText text;
  text.SetInteger(u"ControlLeft", -20);
  EXPECT_EQ(text.GetDWORD(u"ControlLeft"), 0xFFFFFFECu);
  EXPECT_EQ(text.GetInteger(u"ControlLeft"), -20);

  TkwmGetDBObjectsXml objects;
  objects.SetEnum(u"XmlType", TkwmDBObjectXmlType::xtBookmarks);
  EXPECT_EQ(objects.GetDWORD(u"XmlType"), 4u);
  // An ordinal this program does not know stays as it came.
  objects.SetDWORD(u"XmlType", 9);
  EXPECT_EQ(static_cast<uint32_t>(objects.GetEnum<TkwmDBObjectXmlType>(u"XmlType")), 9u);
}

TEST_F(CatalogMessages, AddingAnImageTwiceYieldsOneEntry) {
  TkwmGetDBObjectsXml message;
  auto& images = message.Group<TkwpItemImagesProperty>(u"ItemImages");
  TkwpItemImageProperty* first = nullptr;
  TkwpItemImageProperty* second = nullptr;
  EXPECT_TRUE(images.Add(7, first));
  EXPECT_TRUE(images.Add(7, second));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, first);
  EXPECT_EQ(images.Count(), 1);
  EXPECT_EQ(first->Name(), u"ItemImage7");
  EXPECT_EQ(first->GetInteger(u"ImageID"), 7);
  EXPECT_EQ(images.GetItemImageProperty(u"itemimage7"), first);
  EXPECT_EQ(images.GetItemImagePropertyByIndex(0), first);
  EXPECT_EQ(images.GetItemImagePropertyByIndex(1), nullptr);
  EXPECT_TRUE(images.Add(-3, second));
  EXPECT_EQ(second->Name(), u"ItemImage-3");
}

TEST_F(CatalogMessages, AnEntryOfAnotherClassIsNoImage) {
  // What a block from another process may hold: an entry name on a string.
  TtsProperties block(u"");
  auto* images = block.AddNew<TkwpItemImagesProperty>(u"ItemImages");
  images->AddNew<TtsStringProperty>(u"ItemImage7")->SetValue(u"not an image");
  TMemoryStream bytes;
  block.SaveToStream(&bytes, false);
  bytes.SetPosition(0);

  TkwmGetDBObjectsXml message;
  message.LoadFromStream(&bytes);
  auto& received = message.Group<TkwpItemImagesProperty>(u"ItemImages");
  ASSERT_EQ(received.Count(), 1);
  EXPECT_EQ(received.GetItemImageProperty(u"ItemImage7"), nullptr);
  EXPECT_EQ(received.GetItemImagePropertyByIndex(0), nullptr);
  TkwpItemImageProperty* image = nullptr;
  EXPECT_FALSE(received.Add(7, image));
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(received.Count(), 1);
}

// A catalog message that reaches this program is rebuilt from its class name and then
// treated like any message nobody handles.
class CatalogReceived : public CatalogMessages {
 public:
  void ehUseItem(TtsCustomMessage&) { ++UseItems; }

 protected:
  test::TMemoryListener Listener;
  test::TMemoryDispatcher Dispatcher{Listener};
  int UseItems = 0;
};

TEST_F(CatalogReceived, ANoticeNobodyTakesIsDroppedOrQueued) {
  Listener.Subscribe<TkwmUseItem>(TtsMsgReceivedEvent::Bind<&CatalogReceived::ehUseItem>(this));
  TkwmExecuteUrl message;
  message.SetDWORD(u"SenderWnd", 0x10020);
  message.SetString(u"Url", u"https://example.test/");
  EXPECT_TRUE(Dispatcher.Dispatch(&message));
  EXPECT_EQ(Listener.Queued, 0);

  Listener.SetQueueEnabled(true);
  EXPECT_TRUE(Dispatcher.Dispatch(&message));
  EXPECT_EQ(UseItems, 0);
  TkwmExecuteUrl* queued = nullptr;
  ASSERT_TRUE(Listener.GetQueuedMessage(queued));
  EXPECT_NE(queued, &message);
  EXPECT_EQ(queued->GetDWORD(u"SenderWnd"), 0x10020u);
  EXPECT_EQ(queued->GetString(u"Url"), u"https://example.test/");
  EXPECT_EQ(queued->GetString(u"ItemID"), u"");
  Listener.ReturnQueuedMessageResult(queued);
}

TEST_F(CatalogReceived, ARequestComesBackWithItsNestedGroups) {
  struct TAnswer {
    void ehGetAccountInfo(TtsCustomMessage& AMessage) {
      auto& info = static_cast<TkwmGetAccountInfo&>(AMessage);
      Received = info.GetString(u"WindowRootUrl");
      info.SetBoolean(u"AccountAllowed", true);
      auto& image = info.Group<TkwpItemImageProperty>(u"ItemImage");
      image.SetInteger(u"ImageID", 12);
      image.Stream(u"PngStream").WriteBuffer("\x89PNG", 4);
    }
    std::u16string Received;
  } answer;
  Listener.Subscribe<TkwmGetAccountInfo>(TtsMsgReceivedEvent::Bind<&TAnswer::ehGetAccountInfo>(&answer));

  TkwmGetAccountInfo info;
  info.SetString(u"WindowRootUrl", u"https://example.test/");
  ASSERT_TRUE(Dispatcher.Dispatch(&info));
  EXPECT_EQ(answer.Received, u"https://example.test/");
  EXPECT_TRUE(info.GetBoolean(u"AccountAllowed"));
  auto& image = info.Group<TkwpItemImageProperty>(u"ItemImage");
  EXPECT_EQ(image.GetInteger(u"ImageID"), 12);
  EXPECT_EQ(image.Stream(u"PngStream").GetSize(), 4);
}

}  // namespace
}  // namespace kw::transport
