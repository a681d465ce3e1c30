// Seeds of the catalog message, trace-configuration answer and exchange-record targets:
// every catalog class with every member set, answers as the main process writes them, the
// records at their full sizes and cut short, and inputs each decoder must refuse.

#include <string>

#include "fuzz/Seeds.h"
#include "transport/BlockBytes.h"
#include "transport/CatalogClasses.h"
#include "transport/ExchangeRecords.h"
#include "transport/TraceConfigurationMessage.h"
#include "util/BinaryStream.h"
#include "util/Streams.h"
#include "util/TextConversion.h"

namespace kw::fuzz {

namespace {

using namespace transport;

TBytes Content(TMemoryStream& AStream) {
  const auto* memory = AStream.Memory();
  return TBytes(memory, memory + AStream.GetSize());
}

void FillMembers(TCatalogMembers& AMembers, const TCatalogRow& ARow);

void FillGroup(TtsProperty& AGroup) {
  if (auto* images = dynamic_cast<TItemImagesGroup*>(&AGroup)) {
    for (const int32_t id : {7, 8}) {
      TkwpItemImageProperty* image = nullptr;
      images->Add(id, image);
      image->Stream(u"PngStream").WriteBuffer("\x89PNG", 4);
    }
    images->SetModified(true);
  } else if (auto* group = dynamic_cast<TCatalogGroup*>(&AGroup)) {
    FillMembers(*group, group->Row());
  }
}

// A value in every member, its parents' first.
void FillMembers(TCatalogMembers& AMembers, const TCatalogRow& ARow) {
  const size_t parent = CatalogIndexOf(ARow.Parent);
  if (parent != CatalogNotFound) FillMembers(AMembers, CatalogTable[parent]);
  for (size_t i = 0; i < ARow.PropertyCount(); ++i) {
    const TCatalogProperty& property = ARow.Properties[i];
    switch (property.Kind) {
      case TCatalogKind::String:
        AMembers.SetString(property.Name, u"caf\u00E9 " + std::u16string(property.Name));
        break;
      case TCatalogKind::DWORD:
        AMembers.SetDWORD(property.Name, 0x80000000u + static_cast<uint32_t>(i));
        break;
      case TCatalogKind::Boolean:
        AMembers.SetBoolean(property.Name, true);
        break;
      case TCatalogKind::Rect:
        AMembers.SetRect(property.Name, {-1, 2, 300, 40000});
        break;
      case TCatalogKind::Stream:
        AMembers.Stream(property.Name).WriteBuffer("\0\1\2", 3);
        break;
      case TCatalogKind::Group:
        FillGroup(AMembers.Group<TtsProperties>(property.Name));
        break;
    }
  }
}

// A payload as the transport carries it: the class name, then the block.
TBytes Payload(std::u16string_view AClassName, const TBytes& ABlock) {
  TMemoryStream stream;
  ThStream(stream).WriteWideStringInUTF8(AClassName);
  stream.WriteBuffer(ABlock.data(), static_cast<int64_t>(ABlock.size()));
  return Content(stream);
}

TBytes Saved(TtsCustomMessage& AMessage) {
  TMemoryStream stream;
  AMessage.SaveToStream(&stream);
  return Content(stream);
}

}  // namespace

void CatalogMessageSeeds(TSeeds AOut) {
  using test::Cat;
  using test::Entry;
  using test::Le32;
  using test::Str;
  RegisterCatalogClasses();
  for (const auto& entry : MessageClasses()->Entries()) {
    if (CatalogIndexOf(entry.ClassName) == CatalogNotFound) continue;
    std::unique_ptr<TtsCustomMessage> message = entry.Create();
    auto& catalog = dynamic_cast<TCatalogMessage&>(*message);
    FillMembers(catalog, catalog.Row());
    AOut.Add(Utf16ToUtf8(entry.ClassName), Payload(entry.ClassName, Saved(*message)));
  }
  AOut.Add("unknown-class", Payload(u"TkwmNoSuchMessage", Le32(0)));
  AOut.Add("class-in-other-case",
           Payload(u"tkwmexecuteurl", Cat({Le32(1), Entry("TtsStringProperty", "URL", Str("x"))})));
  AOut.Add("member-of-another-class",
           Payload(u"TkwmExecuteUrl", Cat({Le32(1), Entry("TtsDWORDProperty", "Url", Le32(1))})));
  AOut.Add(
      "image-entry-of-another-class",
      Payload(u"TkwmGetDBObjectsXml",
              Cat({Le32(1), Entry("TkwpItemImagesProperty", "ItemImages",
                                  Cat({Le32(1), Entry("TtsStringProperty", "ItemImage7", Str("no"))}))})));
  AOut.Add("cut-short",
           Payload(u"TkwmGetAccountInfo", Cat({Le32(2), Entry("TtsBooleanProperty", "IsWebBrowser", {1})})));
}

void TraceConfigurationSeeds(TSeeds AOut) {
  using test::Cat;
  using test::Entry;
  using test::Le32;
  using test::Str;
  RegisterTraceConfigurationClasses();
  TkwmTraceConfiguration answer;
  answer.TraceSources().AddItem(u"KEYWARD_LOG", true);
  answer.TraceSources().AddItem(u"Other", false);
  answer.Listeners().AddItem(u"TAFileListener", false);
  answer.SetLogsPath(u"C:\\Users\\Someone\\AppData\\Keyward\\Logs");
  AOut.Add("answer", Saved(answer));
  TkwmTraceConfiguration empty;
  AOut.Add("request", Saved(empty));
  empty.SetLogsPath(u"\\");
  AOut.Add("root-folder", Saved(empty));
  empty.SetLogsPath(u"/");
  AOut.Add("root-folder-slash", Saved(empty));
  AOut.Add("noise-among-items",
           Cat({Le32(1), Entry("TcfgItems", "TraceSources",
                               Cat({Le32(2), Entry("TtsStringProperty", "Noise", Str("x")),
                                    Entry("TcfgItem", "keyward_log",
                                          Cat({Le32(1), Entry("TtsBooleanProperty", "Enabled", {0})}))}))}));
  AOut.Add("folder-as-number", Cat({Le32(1), Entry("TtsDWORDProperty", "LogsPath", Le32(1))}));
  AOut.Add("cut-short", Cat({Le32(2), Entry("TtsStringProperty", "LogsPath", Str("logs"))}));
}

void ExchangeRecordsSeeds(TSeeds AOut) {
  TBytes caption(TCaptionButtonInfo::Size);
  const TCaptionButtonInfo info(TRecordView{caption});
  info.SethMainWindow(0x00120034);
  info.SetdwPID(4242);
  info.SetIsLocked(true);
  info.SetdwTileAgentPID(0xA1B2C3D4);
  info.Settings().SetCaptionButtonShift(-2);
  info.Settings().VirtualKeyboardSettings().SetUseAntiSpy(true);
  info.Settings().SetClipboardEncryption(true);
  AOut.Add("caption-button", caption);
  AOut.Add("caption-button-cut-in-agent-pid", TBytes(caption.begin(), caption.begin() + 19));

  TBytes autofill(TkwAutofillInfo::Size);
  const TkwAutofillInfo record(TRecordView{autofill});
  record.VirtualKeyboardState().SetIsShowed(true);
  record.VirtualKeyboardState().SetLastControlRect({1, 2, 3, 4});
  record.GeckoInfo().SetOperaChromiumGlobalListenerPID(77);
  AOut.Add("autofill", autofill);
  AOut.Add("autofill-one-page", TBytes(autofill.begin(), autofill.begin() + 4096));

  TBytes toolbar(TInternetExplorerToolbarInfo::Size, 0xFF);
  AOut.Add("internet-explorer-toolbar", toolbar);
  AOut.Add("empty", {});
}

}  // namespace kw::fuzz
