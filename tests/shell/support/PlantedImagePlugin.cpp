// An image-format plugin as another user would plant it: as soon as Qt loads it, it notes where
// it was loaded from in the file that TRELVY_PLANTED_MARKER names. It reads nothing.
#include <QImageIOPlugin>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

__attribute__((constructor)) void noteLoaded() {
    const char* marker = std::getenv("TRELVY_PLANTED_MARKER");
    Dl_info self{};
    if (!marker || !dladdr(reinterpret_cast<void*>(&noteLoaded), &self) || !self.dli_fname)
        return;
    if (std::FILE* file = std::fopen(marker, "a")) {
        std::fprintf(file, "%s\n", self.dli_fname);
        std::fclose(file);
    }
}

} // namespace

class PlantedImagePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "PlantedImagePlugin.json")
public:
    Capabilities capabilities(QIODevice*, const QByteArray&) const override { return {}; }
    QImageIOHandler* create(QIODevice*, const QByteArray& = QByteArray()) const override {
        return nullptr;
    }
};

#include "PlantedImagePlugin.moc"
