// Saving and loading back a traced event: what every logged line costs the log file
// listener's memory bank.
#include <benchmark/benchmark.h>

#include <memory>

#include "properties/StreamStorage.h"
#include "properties/ValueProperties.h"
#include "trace/TraceObject.h"
#include "util/DateTime.h"
#include "util/SecuredMemoryStream.h"
#include "util/TextFormat.h"

namespace kw {
namespace {

// A typical line: three arguments.
std::unique_ptr<trace::TTraceObject> SampleEvent() {
  auto event = std::make_unique<trace::TTraceObject>();
  event->SetTimeStamp(EncodeDateTime({2026, 12, 21, 9, 15, 2, 417}));
  event->SetSourceName(u"KEYWARD_LOG");
  event->SetEventType(1);
  event->SetEventID(911);
  event->SetActivityID(u"3120");
  event->SetMessage(u"UpdateAuthForms: form %p of %p found (%p) >>");
  event->SetArguments({u"Microsoft.WindowsStore_8wekyb3d8bbwe!App", 4711, true}, u"");
  return event;
}

void BM_TraceShapeSave(benchmark::State& state) {
  const auto event = SampleEvent();
  ThSecuredMemoryStream stream;
  properties::TkwStreamStorage storage(stream);
  for (auto _ : state) {
    stream.SetPosition(0);
    event->SaveToStorage(&storage);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * stream.GetSize());
}
BENCHMARK(BM_TraceShapeSave);

// As the bank is read: a new event with its fixed children, loaded from the record.
void BM_TraceShapeLoad(benchmark::State& state) {
  ThSecuredMemoryStream stream;
  properties::TkwStreamStorage storage(stream);
  SampleEvent()->SaveToStorage(&storage);
  for (auto _ : state) {
    stream.SetPosition(0);
    const auto event = std::make_unique<trace::TTraceObject>();
    event->LoadFromStorage(&storage);
    benchmark::DoNotOptimize(event.get());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * stream.GetSize());
}
BENCHMARK(BM_TraceShapeLoad);

void BM_TraceShapeSaveAndLoad(benchmark::State& state) {
  const auto source = SampleEvent();
  ThSecuredMemoryStream stream;
  properties::TkwStreamStorage storage(stream);
  for (auto _ : state) {
    stream.SetPosition(0);
    source->SaveToStorage(&storage);
    stream.SetPosition(0);
    const auto event = std::make_unique<trace::TTraceObject>();
    event->LoadFromStorage(&storage);
    benchmark::DoNotOptimize(event.get());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TraceShapeSaveAndLoad);

// The part of a load that only makes the event's fixed children, for comparison.
void BM_TraceShapeMakeOnly(benchmark::State& state) {
  for (auto _ : state) {
    const auto event = std::make_unique<trace::TTraceObject>();
    benchmark::DoNotOptimize(event.get());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TraceShapeMakeOnly);

// A list far longer than any the program makes, as a corrupt or hostile bank could hold:
// every child loaded is looked up by name and added, so the lookup decides the cost.
constexpr int32_t LongListCount = 40000;

void BM_LongListLoad(benchmark::State& state) {
  ThSecuredMemoryStream stream;
  properties::TkwStreamStorage storage(stream);
  {
    properties::TkwProperties list(u"List");
    for (int32_t i = 0; i < LongListCount; ++i)
      list.AddNew<properties::TkwIntegerProperty>(u"Item" + IntToStr(i));
    list.SaveToStorage(&storage);
  }
  for (auto _ : state) {
    stream.SetPosition(0);
    properties::TkwProperties list(u"List");
    list.LoadFromStorage(&storage);
    if (list.Count() != LongListCount) state.SkipWithError("the list did not load completely");
  }
  state.SetItemsProcessed(state.iterations() * LongListCount);
}
BENCHMARK(BM_LongListLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kw

BENCHMARK_MAIN();
