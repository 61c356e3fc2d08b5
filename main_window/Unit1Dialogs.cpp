// Handlers of the main window that open the help window and the input box.
#include "main_window/Unit1.h"

#include "dialogs/Aide.h"
#include "dialogs/Unit3.h"
#include "main_window/Wintop.h"

#include <optional>

namespace {

// What sets one of the two edits apart.
// Its texts are source texts, translated as the box opens.
struct CaptionEdit {
    const char* boxCaption;
    const char* question; // the prompt's first line; its second tells the limit
    int limit;
    const char* defaultText;
};

const CaptionEdit kLabelEdit{QT_TRANSLATE_NOOP("TForm1", "Saisie du libellé date"),
                             QT_TRANSLATE_NOOP("TForm1", "Entrez un libellé pour la date :"),
                             kLabelLimit, kDefaultLabel};
const CaptionEdit kTitleEdit{QT_TRANSLATE_NOOP("TForm1", "Saisie du titre de la fenêtre"),
                             QT_TRANSLATE_NOOP("TForm1", "Entrez un titre pour la fenêtre :"),
                             kTitleLimit, kDefaultTitle};

// Shows the input box over `oldText` and returns the text to keep: the
// confirmed text trimmed (or the default when nothing is left), the old text
// on Cancel, nothing for any other result.
std::optional<QString> runInputBox(const CaptionEdit& edit, const QString& oldText) {
    TBtnBottomDlg* box = BtnBottomDlg;
    if (!box)
        return std::nullopt;
    setWindowCaption(box, TForm1::tr(edit.boxCaption));
    box->TxtSaisie->setStoredText(oldText);
    box->setPrompt(promptWithLimit(TForm1::tr(edit.question), edit.limit));
    box->TxtSaisie->setLimit(edit.limit);
    const int result = box->exec();
    if (result == kModalOk) {
        const QString text = trimControlsAndSpaces(box->TxtSaisie->text());
        return text.isEmpty() ? TForm1::tr(edit.defaultText) : text;
    }
    if (result == kModalCancel)
        return oldText;
    return std::nullopt;
}

} // namespace

void TForm1::BitBtn1Click() {
    PremierPlan(this, false);
    if (!datesAreValid())
        return;
    // Built on its first opening, as the input box and Vevar: off the start-up.
    if (!Form2)
        Form2 = new TForm2(this);
    if (PremiereAide) {
        CentrerFenetre(Form2, this);
        PremiereAide = false;
    }
    Form2->exec();
    PremierPlan(this, true);
}

void TForm1::Label3DblClick() {
    PremierPlan(this, false);
    if (!datesAreValid())
        return;
    const QString oldText = Label3->text();
    if (!BtnBottomDlg)
        BtnBottomDlg = new TBtnBottomDlg(this);
    if (PremierLibelle) {
        CentrerFenetre(BtnBottomDlg, this);
        PremierLibelle = false;
    }
    if (const auto text = runInputBox(kLabelEdit, oldText))
        Label3->setCaption(*text);
    PremierPlan(this, true);
}

void TForm1::FormDblClick() {
    PremierPlan(this, false);
    if (!datesAreValid())
        return;
    // The title as the user sees it; Label1 only keeps it for the settings.
    const QString oldText = windowCaption(this);
    if (!BtnBottomDlg)
        BtnBottomDlg = new TBtnBottomDlg(this);
    if (PremierTitre) {
        CentrerFenetre(BtnBottomDlg, this);
        PremierTitre = false;
    }
    if (const auto text = runInputBox(kTitleEdit, oldText)) {
        Label1->setCaption(*text);
        setWindowCaption(this, Label1->text());
    }
    PremierPlan(this, true);
}
