// The GUI's sound player: one QSoundEffect per file, kept once loaded; a new
// sound stops the one playing; silent (and successful) without an audio
// output device.
#include <memory>
#include <unordered_map>

#include <QFileInfo>
#include <QObject>
#include <QUrl>

#ifdef KIV_HAVE_QTMULTIMEDIA
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#endif

#include "platform/qt.h"
#include "platform/ui.h"

namespace platform::qt {

namespace {

#ifdef KIV_HAVE_QTMULTIMEDIA
class QtSoundPlayer : public ui::SoundPlayer {
public:
    bool play(const std::string& path) override
    {
        if (!QFileInfo::exists(QString::fromStdString(path)))
            return false;
        stop();
        if (!devices_) {
            // Made on the first sound, not at start-up: most runs play none.
            devices_ = std::make_unique<QMediaDevices>();
            readOutput();
            QObject::connect(devices_.get(), &QMediaDevices::audioOutputsChanged, [this] { readOutput(); });
        }
        if (!hasOutput_)
            return true;
        auto& effect = effects_[path];
        if (!effect) {
            effect = std::make_unique<QSoundEffect>();
            effect->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
        }
        current_ = effect.get();
        current_->play();
        return true;
    }

    void stop() override
    {
        if (current_)
            current_->stop();
        current_ = nullptr;
    }

private:
    void readOutput() { hasOutput_ = !QMediaDevices::defaultAudioOutput().isNull(); }

    std::unique_ptr<QMediaDevices> devices_;
    std::unordered_map<std::string, std::unique_ptr<QSoundEffect>> effects_;
    QSoundEffect* current_ = nullptr;
    bool hasOutput_ = false;
};
#endif

} // namespace

std::shared_ptr<ui::SoundPlayer> makeSoundPlayer()
{
#ifdef KIV_HAVE_QTMULTIMEDIA
    return std::make_shared<QtSoundPlayer>();
#else
    return std::make_shared<ui::SilentSoundPlayer>();
#endif
}

} // namespace platform::qt
