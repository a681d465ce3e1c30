#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

// What the seed generator's parts share: a target's seed folder, emptied when it is opened.
namespace kw::fuzz {

using TBytes = std::vector<uint8_t>;

class TSeeds {
 public:
  TSeeds(const std::filesystem::path& ACorpus, std::string_view ATarget) : FFolder(ACorpus / ATarget) {
    std::filesystem::remove_all(FFolder);
    std::filesystem::create_directories(FFolder);
  }

  void Add(std::string_view AName, const TBytes& ABytes) {
    std::ofstream file(FFolder / AName, std::ios::binary);
    file.write(reinterpret_cast<const char*>(ABytes.data()), static_cast<std::streamsize>(ABytes.size()));
    if (!file) throw std::runtime_error("cannot write " + (FFolder / AName).string());
  }

 private:
  std::filesystem::path FFolder;
};

// In CatalogSeeds.cpp: the seeds of the catalog, trace-configuration and exchange-record
// targets.
void CatalogMessageSeeds(TSeeds AOut);
void TraceConfigurationSeeds(TSeeds AOut);
void ExchangeRecordsSeeds(TSeeds AOut);

}  // namespace kw::fuzz
