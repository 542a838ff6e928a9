// Speed of INI access through clsIniFiles, as the program uses it: reading one key, writing
// one key, switching the seven proxy keys of wwwc.ini, and saving or loading N profiles.
// With --peak-rss=N it instead saves N profiles once into a fresh file and prints the
// process's peak resident memory next to the file's size.
#include "core/ProfileStore.h"
#include "ini/IniFile.h"
#include "storage/clsIniFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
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

// Saves N profiles exactly as Apply does, in one write of the list.
void saveProfiles(clsIniFiles& ini, int count, int round) {
    profileList(count, round)
        .save(platform::iniStore(), QFile::encodeName(ini.FileName()).toStdString());
}

qint64 fileSize(const QString& path) {
    return QFileInfo(path).size();
}

const char WwwcIni[] = "; WWWC settings\r\n[Check]\r\nInterval=30\r\n\r\n[PROXY]\r\nProxy=0\r\n"
                       "pServer=\r\npPort=0\r\npNoCache=0\r\npUsePass=0\r\npUser=\r\npPass=\r\n"
                       "\r\n[Window]\r\nLeft=100\r\nTop=200\r\n";

void BM_ReadOneKey(benchmark::State& state) {
    QTemporaryDir dir;
    clsIniFiles ini;
    ini.IniFileName(dir.filePath("trelvy.ini"));
    saveProfiles(ini, 1000, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.ReadData("PROFILE.500", "pServer", ""));
}
BENCHMARK(BM_ReadOneKey);

// The first read after another program changed the file: open, read and parse it.
void BM_ReadOneKeyCold(benchmark::State& state) {
    QTemporaryDir dir;
    clsIniFiles ini;
    ini.IniFileName(dir.filePath("trelvy.ini"));
    saveProfiles(ini, int(state.range(0)), 0);
    for (auto _ : state) {
        platform::iniClearCache();
        benchmark::DoNotOptimize(ini.ReadData("PROFILE.0", "pServer", ""));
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
    clsIniFiles ini;
    ini.IniFileName(dir.filePath("wwwc.ini"));
    int round = 0;
    for (auto _ : state)
        ini.WriteData("PROXY", "Proxy", qint32(++round % 2));
}
BENCHMARK(BM_WriteOneKey)->Unit(benchmark::kMicrosecond);

void BM_SwitchProxyBatch(benchmark::State& state) {
    QTemporaryDir dir;
    QFile out(dir.filePath("wwwc.ini"));
    out.open(QIODevice::WriteOnly);
    out.write(WwwcIni);
    out.close();
    clsIniFiles ini;
    ini.IniFileName(dir.filePath("wwwc.ini"));
    int round = 0;
    for (auto _ : state) {
        ++round;
        ini.BeginBatch();
        for (int k = 0; k < 7; ++k)
            ini.WriteData("PROXY", QString(ProfileKeys[k]), profileValue(k, 1, round));
        ini.EndBatch();
    }
}
BENCHMARK(BM_SwitchProxyBatch)->Unit(benchmark::kMicrosecond);

// Saving N profiles over a file that already holds N profiles (every server changes).
void BM_SaveProfiles(benchmark::State& state) {
    const int count = int(state.range(0));
    QTemporaryDir dir;
    clsIniFiles ini;
    ini.IniFileName(dir.filePath("trelvy.ini"));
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
        platform::iniClearCache();
        state.ResumeTiming();
        clsIniFiles ini;
        ini.IniFileName(path);
        saveProfiles(ini, count, 0);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_SaveProfilesNewFile)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(32768)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Loading N profiles as the settings window does: the count, the names, then seven keys each,
// one ReadData at a time.
// What the command-line switch reads from a cold start: the profile count and every profile's
// name, then one profile's seven keys, in one read scope.
void BM_SwitchReads(benchmark::State& state) {
    const int count = int(state.range(0));
    QTemporaryDir dir;
    clsIniFiles ini;
    ini.IniFileName(dir.filePath("trelvy.ini"));
    saveProfiles(ini, count, 0);
    for (auto _ : state) {
        platform::iniClearCache();
        platform::IniReadScope scope;
        const int max = ini.ReadData("PROFILE", "PROFILE.COUNT", qint32(-1)).toInt();
        for (int i = 0; i <= max; ++i)
            benchmark::DoNotOptimize(
                ini.ReadData("PROFILE", QStringLiteral("PROFILE.%1").arg(i), ""));
        const QString section = QStringLiteral("PROFILE.%1").arg(max);
        for (int k = 0; k < 7; ++k)
            benchmark::DoNotOptimize(ini.ReadData(section, QString(ProfileKeys[k]), ""));
    }
}
BENCHMARK(BM_SwitchReads)->Arg(10)->Arg(32768)->Unit(benchmark::kMillisecond);

void BM_LoadProfiles(benchmark::State& state) {
    const int count = int(state.range(0));
    QTemporaryDir dir;
    clsIniFiles ini;
    ini.IniFileName(dir.filePath("trelvy.ini"));
    saveProfiles(ini, count, 0);
    for (auto _ : state) {
        platform::iniClearCache(); // the first read parses the file once
        const int max = ini.ReadData("PROFILE", "PROFILE.COUNT", qint32(-1)).toInt();
        for (int i = 0; i <= max; ++i) {
            const QString section = QStringLiteral("PROFILE.%1").arg(i);
            benchmark::DoNotOptimize(ini.ReadData("PROFILE", section, ""));
            for (int k = 0; k < 7; ++k)
                benchmark::DoNotOptimize(ini.ReadData(section, QString(ProfileKeys[k]), ""));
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
    clsIniFiles ini;
    ini.IniFileName(path);
    saveProfiles(ini, count, 0);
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
