// The main window's side of its settings: the texts the store keeps, the
// report of a file it could not write, and the end of a desktop session
// that may not ask the user.
#include "main_window/Unit1.h"

#include "services/Services.h"
#include "settings/FormStorage.h"
#include "settings/SettingsSchema.h"

#include <QFile>

namespace {

settings::StoredText captionOf(const settings::SettingKey& key, widgets::Label* label) {
    return {&key, [label] { return label->text(); },
            [label](const QString& text) { label->setCaption(text); }};
}

QString refusedWriteText(const QByteArray& path) {
    // The path is bytes; decoded here only to be shown.
    QString text = TForm1::tr("Ne peut écrire dans %1").arg(QFile::decodeName(path));
    // As the platform's error box does: a full stop after a message that
    // ends with a character sorting after '.'.
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        text += QLatin1Char('.');
    return text;
}

} // namespace

std::vector<settings::StoredText> TForm1::storedTexts() {
    namespace keys = settings::keys;
    return {
        {&keys::TargetDate, [this] { return MsqDepart->Text(); },
         [this](const QString& text) { MsqDepart->setDateText(text); }},
        captionOf(keys::DateLabel, Label3),
        captionOf(keys::WindowTitle, Label1),
    };
}

void TForm1::reportSave(const settings::SaveResult& result) {
    // No parent: the report may come while the window is being destroyed.
    if (result.failed() && asking_)
        services::current().messages->error(nullptr, services::kApplicationTitle,
                                            refusedWriteText(result.path));
}

void TForm1::saveWithoutAsking() {
    asking_ = false;
    // A refused write is not reported: nobody may be asked. The destruction
    // tries once more.
    FormStorage1->SaveFormPlacement();
}

void TForm1::endWithoutAsking() {
    asking_ = false;
    endedWithoutAsking_ = true;
    endProcess(0);
}

void TForm1::askAgain() {
    asking_ = true;
}
