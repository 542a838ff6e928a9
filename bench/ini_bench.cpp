// Speed of INI access through the core's view of a file over the process's store, as the Qt
// windows use it: reading one key, writing
// one key, switching the seven proxy keys of wwwc.ini, and saving or loading N profiles.
// With --peak-rss=N it instead saves N profiles once into a fresh file and prints the
// process's peak resident memory next to the file's size.
#include "core/IniView.h"
#include "core/ProfileStore.h"
#include "platform/posix/ProcessServices.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>

namespace {

const char* const ProfileKeys[] = {"Proxy",    "pServer", "pPort", "pNoCache",
                                   "pUsePass", "pUser",   "pPass"};

// One profile's values; round changes the server so that every save really writes.
QString profileValue(int key, int i, int round) {
    switch (key) {
    case 0:
        return i % 2 ? "1" : "0";
    case 1:
        return QStringLiteral("proxy%1-%2.example.com").arg(i).arg(round % 2 ? "a" : "b");
    case 2:
        return "8080";
    case 3:
        return "0";
    case 4:
        return "1";
    case 5:
        return QStringLiteral("user%1").arg(i);
    default:
        return QStringLiteral("secret%1").arg(i);
    }
}

// The list of N profiles; the round's parity picks one of two server names so that every save
// really changes the file. Built once, outside the timed loops.
const core::ProfileStore& profileList(int count, int round) {
    static std::map<std::pair<int, int>, core::ProfileStore> lists;
    core::ProfileStore& list = lists[{count, round % 2}];
    if (list.size() == 0) {
        for (int i = 0; i < count; ++i) {
            list.add("Profile " + std::to_string(i));
            core::ProxyValues& values = list.at(static_cast<std::size_t>(i)).values;
            for (const auto& [key, field] : {std::pair{0, &core::ProxyValues::useProxy},
                                             {1, &core::ProxyValues::server},
                                             {2, &core::ProxyValues::port},
                                             {3, &core::ProxyValues::noCache},
                                             {4, &core::ProxyValues::usePass},
                                             {5, &core::ProxyValues::user},
                                             {6, &core::ProxyValues::pass}})
                values.*field = profileValue(key, i, round).toStdString();
        }
    }
    return list;
}

core::IniStore& store() {
    return platform::posix::processIniStore();
}

// trelvy.ini or wwwc.ini as the windows read it.
core::IniView view(const QString& path) {
    return core::IniView(store(), QFile::encodeName(path).toStdString(),
                         platform::posix::ownCodePage());
}

// Saves N profiles exactly as Apply does, in one write of the list.
void saveProfiles(const core::IniView& ini, int count, int round) {
    profileList(count, round).save(ini.store(), ini.path());
}

qint64 fileSize(const QString& path) {
    return QFileInfo(path).size();
}

const char WwwcIni[] = "; WWWC settings\r\n[Check]\r\nInterval=30\r\n\r\n[PROXY]\r\nProxy=0\r\n"
                       "pServer=\r\npPort=0\r\npNoCache=0\r\npUsePass=0\r\npUser=\r\npPass=\r\n"
                       "\r\n[Window]\r\nLeft=100\r\nTop=200\r\n";

void BM_ReadOneKey(benchmark::State& state) {
    QTemporaryDir dir;
    const core::IniView ini = view(dir.filePath("trelvy.ini"));
    saveProfiles(ini, 1000, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.readText("PROFILE.500", "pServer"));
}
BENCHMARK(BM_ReadOneKey);

// The first read after another program changed the file: open, read and parse it.
void BM_ReadOneKeyCold(benchmark::State& state) {
    QTemporaryDir dir;
    const core::IniView ini = view(dir.filePath("trelvy.ini"));
    saveProfiles(ini, int(state.range(0)), 0);
    for (auto _ : state) {
        store().clearCache();
        benchmark::DoNotOptimize(ini.readText("PROFILE.0", "pServer"));
    }
    state.counters["file_bytes"] = double(fileSize(dir.filePath("trelvy.ini")));
}
BENCHMARK(BM_ReadOneKeyCold)->Arg(10)->Arg(1000)->Arg(32768)->Unit(benchmark::kMillisecond);

void BM_WriteOneKey(benchmark::State& state) {
    QTemporaryDir dir;
    QFile out(dir.filePath("wwwc.ini"));
    out.open(QIODevice::WriteOnly);
    out.write(WwwcIni);
    out.close();
    const core::IniView ini = view(dir.filePath("wwwc.ini"));
    int round = 0;
    for (auto _ : state)
        store().writeValue(ini.path(), "PROXY", "Proxy", std::to_string(++round % 2));
}
BENCHMARK(BM_WriteOneKey)->Unit(benchmark::kMicrosecond);

void BM_SwitchProxyBatch(benchmark::State& state) {
    QTemporaryDir dir;
    QFile out(dir.filePath("wwwc.ini"));
    out.open(QIODevice::WriteOnly);
    out.write(WwwcIni);
    out.close();
    const core::IniView ini = view(dir.filePath("wwwc.ini"));
    int round = 0;
    for (auto _ : state) {
        ++round;
        core::IniBatch batch(store(), ini.path());
        for (int k = 0; k < 7; ++k)
            batch.setValue("PROXY", ProfileKeys[k], profileValue(k, 1, round).toStdString());
        batch.commit();
    }
}
BENCHMARK(BM_SwitchProxyBatch)->Unit(benchmark::kMicrosecond);

// Saving N profiles over a file that already holds N profiles (every server changes).
void BM_SaveProfiles(benchmark::State& state) {
    const int count = int(state.range(0));
    QTemporaryDir dir;
    const core::IniView ini = view(dir.filePath("trelvy.ini"));
    saveProfiles(ini, count, 0);
    int round = 0;
    for (auto _ : state)
        saveProfiles(ini, count, ++round);
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * (1 + 8 * int64_t(count)));
    state.counters["file_bytes"] = double(fileSize(dir.filePath("trelvy.ini")));
}
BENCHMARK(BM_SaveProfiles)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(32768)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Saving N profiles into a file that does not exist yet.
void BM_SaveProfilesNewFile(benchmark::State& state) {
    const int count = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath("trelvy.ini");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        store().clearCache();
        state.ResumeTiming();
        saveProfiles(view(path), count, 0);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_SaveProfilesNewFile)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(32768)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// What the command-line switch reads from a cold start: the profile count and every profile's
// name, then one profile's seven keys, in one read scope.
void BM_SwitchReads(benchmark::State& state) {
    const int count = int(state.range(0));
    QTemporaryDir dir;
    const core::IniView ini = view(dir.filePath("trelvy.ini"));
    saveProfiles(ini, count, 0);
    for (auto _ : state) {
        store().clearCache();
        const core::IniReadScope scope(store());
        const int max = std::stoi(ini.read("PROFILE", "PROFILE.COUNT", "-1"));
        for (int i = 0; i <= max; ++i)
            benchmark::DoNotOptimize(ini.readText("PROFILE", "PROFILE." + std::to_string(i)));
        const std::string section = "PROFILE." + std::to_string(max);
        for (int k = 0; k < 7; ++k)
            benchmark::DoNotOptimize(ini.readText(section, ProfileKeys[k]));
    }
}
BENCHMARK(BM_SwitchReads)->Arg(10)->Arg(32768)->Unit(benchmark::kMillisecond);

// Loading N profiles one read at a time: the count, then each name and its seven keys.
void BM_LoadProfiles(benchmark::State& state) {
    const int count = int(state.range(0));
    QTemporaryDir dir;
    const core::IniView ini = view(dir.filePath("trelvy.ini"));
    saveProfiles(ini, count, 0);
    for (auto _ : state) {
        store().clearCache(); // the first read parses the file once
        const int max = std::stoi(ini.read("PROFILE", "PROFILE.COUNT", "-1"));
        for (int i = 0; i <= max; ++i) {
            const std::string section = "PROFILE." + std::to_string(i);
            benchmark::DoNotOptimize(ini.readText("PROFILE", section));
            for (int k = 0; k < 7; ++k)
                benchmark::DoNotOptimize(ini.readText(section, ProfileKeys[k]));
        }
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_LoadProfiles)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(32768)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

long peakRssKiB() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int peakRssRun(int count) {
    QTemporaryDir dir;
    const QString path = dir.filePath("trelvy.ini");
    const long baseline = peakRssKiB();
    saveProfiles(view(path), count, 0);
    const long peak = peakRssKiB();
    const double fileKiB = double(fileSize(path)) / 1024.0;
    std::printf("profiles %6d  file %8.0f KiB  peak RSS %7ld KiB (baseline %ld KiB, +%ld KiB)  "
                "peak/file %.1f  (peak-baseline)/file %.1f\n",
                count, fileKiB, peak, baseline, peak - baseline, double(peak) / fileKiB,
                double(peak - baseline) / fileKiB);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 2 && std::strncmp(argv[1], "--peak-rss=", 11) == 0)
        return peakRssRun(std::atoi(argv[1] + 11));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
