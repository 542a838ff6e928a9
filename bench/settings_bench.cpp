// Opening the settings window with many profiles: the main window's load step, then the
// settings window's load step until it is shown. With --peak-rss=N it opens the window once
// with N profiles and prints the process's peak resident memory.
#include "core/ProfileStore.h"
#include "platform/posix/ProcessServices.h"
#include "ui/qt/QtText.h"
#include "ui/qt/frmMain.h"
#include "ui/qt/frmSet.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sys/resource.h>

using namespace ui::qt;

namespace {

// A settings folder holding N profiles, saved as Apply saves them.
class ProfileFolder {
public:
    explicit ProfileFolder(int count) {
        const QString ini = m_dir.filePath(QStringLiteral("trelvy/trelvy.ini"));
        core::ProfileStore profiles;
        for (int i = 0; i < count; ++i) {
            profiles.add(*platform::posix::ownCodePage().encode(
                ui::qt::coreText(QStringLiteral("拠点 %1").arg(i))));
            profiles.at(static_cast<std::size_t>(i)).values = {std::to_string(i % 2),
                                                               "proxy" + std::to_string(i) +
                                                                   ".example.jp",
                                                               "8080",
                                                               "0",
                                                               "1",
                                                               "user" + std::to_string(i),
                                                               "pw" + std::to_string(i)};
        }
        profiles.save(platform::posix::processIniStore(), ui::qt::corePath(ini));
        m_size = QFileInfo(ini).size();
    }
    void use() const { qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit()); }
    qint64 size() const { return m_size; }

private:
    QTemporaryDir m_dir;
    qint64 m_size = 0;
};

const ProfileFolder& folder(int count) {
    static std::map<int, std::unique_ptr<ProfileFolder>> folders;
    auto& slot = folders[count];
    if (!slot)
        slot = std::make_unique<ProfileFolder>(count);
    return *slot;
}

// As the Settings button does: the window starts from the main window's list.
void openSettings(frmMain& main) {
    AppSettings settings = *main.settings();
    frmSet form(settings, main.cboSetName->currentIndex(), &main);
    form.show();
    QApplication::processEvents();
    form.hide();
}

void BM_LoadMainWindow(benchmark::State& state) {
    folder(static_cast<int>(state.range(0))).use();
    for (auto _ : state) {
        frmMain main;
        main.Load();
        benchmark::DoNotOptimize(main.cboSetName->count());
    }
    state.SetComplexityN(state.range(0));
}

void BM_OpenSettingsWindow(benchmark::State& state) {
    folder(static_cast<int>(state.range(0))).use();
    frmMain main;
    main.Load();
    for (auto _ : state)
        openSettings(main);
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_LoadMainWindow)
    ->Arg(1000)
    ->Arg(32768)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_OpenSettingsWindow)
    ->Arg(1000)
    ->Arg(32768)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

int peakRss(int count) {
    const ProfileFolder& profiles = folder(count);
    profiles.use();
    frmMain main;
    main.Load();
    openSettings(main);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%d profiles: trelvy.ini %lld bytes, peak RSS %.1f MiB after opening the "
                "settings window\n",
                count, static_cast<long long>(profiles.size()), usage.ru_maxrss / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--peak-rss=", 11) == 0)
            return peakRss(std::atoi(argv[i] + 11));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
