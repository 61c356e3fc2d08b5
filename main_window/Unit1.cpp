// The main window: layout, the countdown refresh, the banner and the midnight rollover.
#include "main_window/Unit1.h"

#include "calendar/Quantiem.h"
#include "main_window/Unit1Access.h"
#include "main_window/Wintop.h"
#include "resources/ResourcePaths.h"
#include "services/DateText.h"
#include "services/Services.h"
#include "settings/FormStorage.h"
#include "settings/SettingsPlace.h"
#include "settings/SettingsSchema.h"
#include "widgets/Accessible.h"
#include "widgets/Colours.h"
#include "widgets/ControlTable.h"
#include "widgets/KeyPreview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

QPointer<TForm1> Form1;
QPointer<TForm2> Form2;
QPointer<TBtnBottomDlg> BtnBottomDlg;
QPointer<TForm4> Form4;
QString MessageDefil;
int PositionDefil = 0;
QDate DateLancement;
bool PremiereAide = false;
bool PremierLibelle = false;
bool PremierTitre = false;
std::function<void(int)> endProcess = [](int exitCode) { QCoreApplication::exit(exitCode); };

namespace {

using widgets::clBlack;
using widgets::clBlue;
using widgets::clLime;
using widgets::clRed;
using widgets::clYellow;

// The origin's captions, source texts translated where shown.
const char* const kTodayCaption = QT_TRANSLATE_NOOP("TForm1", "Nous sommes le");
const char* const kOtherDateCaption = QT_TRANSLATE_NOOP("TForm1", "Autre date : ");
const QString& kBoxTitle = services::kApplicationTitle;
const QString kBannerGap = QStringLiteral("     ");

// The layout's fonts: the window's, and the banner's bold one.
constexpr int kPoliceFenetre = 13;
constexpr int kPoliceDefil = 24;

// The two colour schemes of the countdown, chosen by the days left; each
// has its own wording of the banner's message.
struct Scheme {
    bool far;
    QColor window;
    QColor bannerText;
    QColor clock;
    int interval;
    const char* mascotHint; // a source text
};
const Scheme kFarScheme{true, clLime, clLime, clYellow, kFarPace, kFarHint};
const Scheme kNearScheme{false,  clYellow,  clRed,
                         clLime, kNearPace, QT_TRANSLATE_NOOP("TForm1", "Youpi !!!")};

// The banner's message for `days` left, in the scheme's wording; a language
// whose words follow the number gets it through the plural forms, chosen by
// the count without its sign (Qt fills no %n of a negative count).
QString countMessage(const Scheme& scheme, int days) {
    const int n = days < 0 ? -days : days;
    return (scheme.far ? TForm1::tr("Nombre de jours avant le jour J = %1 ...", nullptr, n)
                       : TForm1::tr("Nombre de jour avant le jour J = %1 ...", nullptr, n))
        .arg(days);
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// The question mark enlarged by whole pixels for every usual scale factor:
// QIcon's own scaling would blur it.
QIcon sharpIcon(const QString& path) {
    // The format named and no guessing: guessing loads every image plugin
    // at start-up.
    QImageReader reader(path, "xpm");
    reader.setAutoDetectImageFormat(false);
    const QPixmap base = QPixmap::fromImage(reader.read());
    QIcon icon(base);
    for (int factor = 2; factor <= 4; ++factor) {
        QPixmap scaled =
            base.scaled(base.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        scaled.setDevicePixelRatio(factor);
        icon.addPixmap(scaled);
    }
    return icon;
}

// The window's own texts for screen readers: what it does, and the key for
// what needs the mouse.
const char* const kWindowDescription =
    QT_TRANSLATE_NOOP("TForm1", "Compte les jours qui restent avant le jour J. "
                                "La touche Menu ou Maj+F10 ouvre le menu des modifications.");

// The controls, in the window's order. Labels and buttons with a caption
// already speak it; the banner's news is set by each refresh, and the clock
// is named by the time it shows (AnalogClock::spokenTime). A description
// says what the name does not, and what the tooltip says (makeAccessible
// adds a tooltip that says more); words a speech synthesizer reads badly
// are left out ("jj/mm/aaaa" is read "millimètre").
using widgets::made;
const widgets::Control<TForm1> kControls[] = {
    {.make = made<&TForm1::MsqDate>,
     .name = "MsqDate",
     .place = {13, 30, 83, 24},
     .tooltip = QT_TRANSLATE_NOOP("TForm1",
                                  "Date d'origine : par défaut, date\ndu jour à chaque lancement."),
     .accessibleName = QT_TRANSLATE_NOOP("TForm1", "Date d'origine"),
     .accessibleDescription = QT_TRANSLATE_NOOP(
         "TForm1", "Au format jour, mois, année ; par défaut, la date du jour à chaque "
                   "lancement. Entrée actualise le compte.")},
    {.make = made<&TForm1::Label2>,
     .name = "Label2",
     .place = kPlaceLabel2,
     .caption = kTodayCaption,
     .accessibleDescription = QT_TRANSLATE_NOOP("TForm1", "Libellé de la date d'origine"),
     .focusable = false},
    {.make = made<&TForm1::Label3>,
     .name = "Label3",
     .place = kPlaceLabel3,
     .caption = kDefaultLabel,
     .tooltip = QT_TRANSLATE_NOOP("TForm1", "Double-cliquez sur le\nlibellé pour le modifier"),
     .accessibleDescription = QT_TRANSLATE_NOOP(
         "TForm1", "Libellé de la date du jour J ; double-cliquez sur le libellé, ou "
                   "touche Menu, pour le modifier"),
     .focusable = false},
    {.make = made<&TForm1::MsqDepart>,
     .name = "MsqDepart",
     .place = {13, 85, 83, 24},
     .tooltip = QT_TRANSLATE_NOOP("TForm1", "Date du jour 'J'"),
     .accessibleName = QT_TRANSLATE_NOOP("TForm1", "Date du jour J"),
     .accessibleDescription = QT_TRANSLATE_NOOP(
         "TForm1", "Date visée, au format jour, mois, année. Entrée actualise le compte.")},
    {.make = made<&TForm1::Button1>,
     .name = "Button1",
     .place = {121, 30, 83, 24},
     .caption = QT_TRANSLATE_NOOP("TForm1", "&Actualiser"),
     .tooltip = QT_TRANSLATE_NOOP(
         "TForm1", "Actualiser si changement\nde date d'origine ou de\ndate du jour 'J'."),
     .accessibleDescription = QT_TRANSLATE_NOOP(
         "TForm1", "Recalcule le nombre de jours avant le jour J après un changement de "
                   "date d'origine ou de date du jour J")},
    {.make = made<&TForm1::Button2>,
     .name = "Button2",
     .place = {121, 85, 83, 24},
     .caption = QT_TRANSLATE_NOOP("TForm1", "&Quitter"),
     .tooltip = QT_TRANSLATE_NOOP("TForm1", "Quitter"),
     .accessibleDescription = QT_TRANSLATE_NOOP("TForm1", "Ferme Zolvar")},
    {.make = made<&TForm1::BitBtn1, widgets::BitmapButton>,
     .name = "BitBtn1",
     .place = {335, 6, 16, 13},
     .tooltip = QT_TRANSLATE_NOOP("TForm1", "Aide"),
     .accessibleName = QT_TRANSLATE_NOOP("TForm1", "Aide"),
     .accessibleDescription = QT_TRANSLATE_NOOP("TForm1", "Ouvre la fenêtre d'aide (F1)")},
    {.make = made<&TForm1::RxGIFAnimator1>,
     .name = "RxGIFAnimator1",
     .place = {331, 50, 22, 33},
     .tooltip = kFarScheme.mascotHint,
     .accessibleName = QT_TRANSLATE_NOOP("TForm1", "Mascotte"),
     .accessibleDescription = QT_TRANSLATE_NOOP(
         "TForm1", "Ver animé qui change de place ; double-clic ou touche Menu pour ouvrir Vevar"),
     .focusable = false},
    {.make = made<&TForm1::Label1>,
     .name = "Label1",
     .place = {24, 132, 54, 16},
     .caption = kDefaultTitle,
     .accessibleName = QT_TRANSLATE_NOOP("TForm1", "Titre de la fenêtre"),
     .focusable = false},
    // The count itself is its notification's (widgets::announceStatus).
    {.make = made<&TForm1::defil>,
     .name = "defil",
     .place = {15, 129, 340, 30},
     .accessibleName = QT_TRANSLATE_NOOP("TForm1", "Compte à rebours"),
     .focusable = false},
    {.make = made<&TForm1::AnalogClock1>,
     .name = "AnalogClock1",
     .place = {257, 36, 60, 60},
     .tooltip = QT_TRANSLATE_NOOP("TForm1", "Horloge"),
     .accessibleDescription = QT_TRANSLATE_NOOP("TForm1", "Horloge analogique"),
     .focusable = false},
};

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    // The controls are made in the layout's font rather than the default
    // one, which each field would otherwise load at start only to lay out
    // its empty text; fitFonts then keeps it or takes a smaller height.
    setFont(widgets::classicFont(kPoliceFenetre));
    buildLayout();

    FormStorage1 = new settings::FormStorage(this);
    FormStorage1->StoredTexts = storedTexts();
    FormStorage1->OnRestorePlacement = [this] { FormStorage1RestorePlacement(); };
    FormStorage1->OnSavePlacement = [this] { FormStorage1SavePlacement(); };

    Form1 = this;
    FormCreate();
}

TForm1::~TForm1() {
    reportSave(FormStorage1->SaveAtDestruction());
    if (Form1 == this)
        Form1 = nullptr;
    MessageDefil.clear();
}

void TForm1::buildLayout() {
    // Before the first accessibility event: Qt keeps the interface it builds
    // then, and the window's own (a frame named by its title) must be it.
    widgets::installAccessibleFactory();
    setWindowTitle(defaultTitle());
    setFixedSize(370, 183);
    move(140, 145);
    setTextColor(this, clBlue);
    setAutoFillBackground(true);
    // Until the first refresh, the colours of a day still far off.
    setColor(kFarScheme.window);
    setToolTip(tr("Youpi !"));
    setAccessibleDescription(tr(kWindowDescription));

    widgets::makeControls<TForm1>(this, kControls);
    // What a row does not say.
    MsqDepart->setDateText(QString::fromLatin1(settings::keys::TargetDate.defaultValue));
    for (QPushButton* button : {Button1, Button2, BitBtn1})
        button->setAutoDefault(false);
    BitBtn1->setIcon(sharpIcon(resources::kHelpButton));
    BitBtn1->setIconSize(BitBtn1->size());
    RxGIFAnimator1->load(mascotPath());
    Label1->hide();
    defil->setColor(clBlack);
    defil->setBevels(widgets::BevelStyle::Lowered, widgets::BevelStyle::Lowered);
    defil->setCaptionColor(kFarScheme.bannerText);
    AnalogClock1->setBackgroundColor(kFarScheme.clock);

    Timer1 = new services::Timer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kFarScheme.interval);
    Timer2 = new services::Timer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(32000);

    fitFonts();

    setTabOrder(MsqDate, MsqDepart);
    setTabOrder(MsqDepart, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, BitBtn1);
    makeAccessible(this);

    // Wiring.
    MsqDate->OnChange = [this] { MsqDateChange(); };
    MsqDepart->OnChange = [this] { MsqDepartChange(); };
    MsqDate->OnKeyPress = [this](int& key) { MsqDateKeyPress(key); };
    MsqDepart->OnKeyPress = [this](int& key) { MsqDepartKeyPress(key); };
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    Timer1->OnTimer = [this] { Timer1Timer(); };
    Timer2->OnTimer = [this] { Timer2Timer(); };
    RxGIFAnimator1->OnDblClick = [this] { RxGIFAnimator1DblClick(); };
    Label3->installEventFilter(this);
    // Key preview: the window sees every key before the focused control.
    new widgets::KeyPreview(this, [this](QKeyEvent* key) {
        FormKeyDown(key->key(), key->modifiers());
        // F1 has run the help modally: the focus may have left the window
        // meanwhile, and the key's way up to it must not count as a second
        // F1. No control does anything with F1.
        return key->key() == Qt::Key_F1;
    });
}

QString TForm1::mascotPath() {
    return resources::kMascotGif;
}

void TForm1::fitFonts(const QFont& face) {
    using widgets::DesignText;
    // The 13-pixel texts share one height, bold or not.
    std::vector<DesignText> texts{{tr(kTodayCaption), kPlaceLabel2.size()},
                                  {tr(kOtherDateCaption), kPlaceLabel2.size()},
                                  {defaultLabel(), kPlaceLabel3.size(), true},
                                  {Button1->text(), widgets::textRoom(Button1), false, true},
                                  {Button2->text(), widgets::textRoom(Button2), false, true}};
    texts.push_back(widgets::anyDateIn(widgets::textRoom(MsqDate)));
    texts.push_back(widgets::anyDateIn(widgets::textRoom(MsqDepart), true));
    const int height = widgets::fittingHeight(kPoliceFenetre, texts, face);
    setFont(widgets::classicFont(height, false, face));
    Label3->setFont(widgets::classicFont(height, true, face));
    MsqDepart->setFont(widgets::classicFont(height, true, face));
    // The labels size themselves to their captions again.
    for (widgets::Label* label : {Label1, Label2, Label3})
        label->setCaption(label->text());

    // The banner scrolls its text through: only its height has to fit.
    const QSize banner(0, defil->captionRect().height());
    const int bannerHeight = widgets::fittingHeight(kPoliceDefil,
                                                    {{countMessage(kFarScheme, 1234), banner, true},
                                                     {countMessage(kNearScheme, 1), banner, true}},
                                                    face);
    defil->setFont(widgets::classicFont(bannerHeight, true, face));
}

void TForm1::setColor(const QColor& color) {
    color_ = color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    setPalette(palette);
}

void TForm1::FormCreate() {
    const auto& clock = *services::current().clock;
    hintDay_ = clock.today();
    const settings::SettingsPath& settingsFile = settings::settingsPath();
    FormStorage1->IniFileName = settingsFile.file;
    FormStorage1->IniBesideProgram = settingsFile.besideProgram;
    DateLancement = clock.today();
    setToolTip(services::formatHintDate(clock.now()));
    PremiereAide = true;
    PremierLibelle = true;
    PremierTitre = true;
}

void TForm1::FormStorage1RestorePlacement() {
    widgets::setWindowCaption(this, Label1->text());
    MsqDate->setDateText(services::formatShortDate(services::current().clock->today()));
    Button1Click();
    RxGIFAnimator1->setFrameIndex(kWormFirstFrame);
    Timer2->setEnabled(true);
    MsqDepart->setFocus();
}

void TForm1::FormStorage1SavePlacement() {
    PremierPlan(this, false);
}

void TForm1::FormCloseQuery(bool& CanClose) {
    Button1Click();
    CanClose = !invalidField();
}

bool TForm1::QueryEndSession() {
    bool CanClose = true;
    FormCloseQuery(CanClose);
    if (CanClose)
        reportSave(FormStorage1->SaveFormPlacement());
    return CanClose;
}

void TForm1::FormClose() {
    setBannerRunning(false);
    Timer2->setEnabled(false);
    endProcess(0);
}

void TForm1::Button2Click() {
    close();
}

void TForm1::ReportInvalid(widgets::MaskEdit* field) {
    auto& services = services::current();
    services.beeper->beep();
    if (asking_)
        services.messages->error(this, kBoxTitle,
                                 tr("%1 n'est pas une date valide").arg(field->Text()));
    field->setFocus();
}

widgets::MaskEdit* TForm1::invalidField() const {
    for (widgets::MaskEdit* field : {MsqDate, MsqDepart}) {
        if (!field->date())
            return field;
    }
    return nullptr;
}

bool TForm1::datesAreValid() {
    widgets::MaskEdit* field = invalidField();
    if (field)
        ReportInvalid(field);
    return !field;
}

void TForm1::Button1Click() {
    if (widgets::MaskEdit* field = invalidField()) {
        PremierPlan(this, false);
        ReportInvalid(field);
        return;
    }
    Timer1->setEnabled(false);
    PremierPlan(this, true);

    const int32_t d = Quantiem::daysBetween(*MsqDate->date(), *MsqDepart->date());
    const Scheme& scheme = d >= 2 ? kFarScheme : kNearScheme;

    MessageDefil = countMessage(scheme, d);
    setColor(scheme.window);
    defil->setCaptionColor(scheme.bannerText);
    AnalogClock1->setBackgroundColor(scheme.clock);
    Timer1->setInterval(scheme.interval);
    RxGIFAnimator1->setToolTip(tr(scheme.mascotHint));
    MessageDefil = MessageDefil.trimmed();
    PositionDefil = 0;
    // Screen readers get the whole message, not the rotating caption, and
    // hear it wherever the focus is.
    widgets::announceStatus(defil, MessageDefil);
    setBannerRunning(true);
}

void TForm1::setBannerRunning(bool on) {
    Timer1->setEnabled(on);
    AnalogClock1->setDriven(on);
}

void TForm1::MsqDateChange() {
    PremierPlan(this, false);
    const auto& origin = MsqDate->date();
    if (!origin)
        return;
    showOrigin(*origin == services::calendarDate(services::current().clock->today()));
}

void TForm1::showOrigin(bool today) {
    originIsToday_ = today;
    Label2->setCaption(tr(today ? kTodayCaption : kOtherDateCaption));
}

void TForm1::MsqDepartChange() {
    PremierPlan(this, false);
}

void TForm1::MsqDateKeyPress(int& key) {
    refreshOnEnter(key);
}

void TForm1::MsqDepartKeyPress(int& key) {
    refreshOnEnter(key);
}

void TForm1::refreshOnEnter(int& key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        Button1Click();
    }
}

void TForm1::FormKeyDown(int key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Escape) {
        for (widgets::MaskEdit* field : {MsqDate, MsqDepart}) {
            const QString text = field->Text();
            if (text.contains(QLatin1Char('_')))
                continue;
            // A year that is no number is left alone.
            const auto year = Quantiem::yearOfText(text.toStdString());
            if (year && *year < Quantiem::kFirstYear)
                field->setDateText(text.left(6) + QString::number(Quantiem::kFirstYear));
        }
    } else if (key == Qt::Key_F1) {
        BitBtn1Click();
    }
}

void TForm1::Timer1Timer() {
    const QDate today = services::current().clock->today();
    refreshTooltip(today);
    rollOverAtMidnight(today);
    scrollBanner();
    AnalogClock1->followTime();
}

void TForm1::refreshTooltip(const QDate& today) {
    // The hint names the day only, so it is written again only when the
    // day it names changes.
    if (today != DateLancement && today != hintDay_) {
        setToolTip(services::formatHintDate(services::current().clock->now()));
        hintDay_ = today;
    }
}

void TForm1::rollOverAtMidnight(const QDate& today) {
    // An origin that named today follows the day; another date stays. The
    // field read its date when it was set: a tick compares day numbers only.
    const auto& origin = MsqDate->date();
    if (origin &&
        Quantiem::Quantieme(*origin) != Quantiem::Quantieme(services::calendarDate(today)) &&
        originIsToday_) {
        showOrigin(true);
        MsqDate->setDateText(services::formatShortDate(today));
        if (MsqDepart->date()) {
            Button1Click();
            PremierPlan(this, false);
        }
    }
}

void TForm1::scrollBanner() {
    const int length = int(MessageDefil.size());
    const int p = PositionDefil;
    QString caption;
    caption.reserve(length + kBannerGap.size());
    caption.append(QStringView(MessageDefil).mid(p));
    caption.append(kBannerGap);
    caption.append(QStringView(MessageDefil).left(p));
    defil->setCaption(caption);
    PositionDefil = p + 1 > length ? 0 : p + 1;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label3 && event->type() == QEvent::MouseButtonDblClick) {
        Label3DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only the bare background: a double-click that a control let through
    // (a label, the banner) starts nothing.
    if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint()))
        FormDblClick();
    event->accept();
}

void TForm1::showEvent(QShowEvent* event) {
    // The settings are restored at the first showing, before the window is
    // on screen.
    if (!FormStorage1->Restored())
        FormStorage1->RestoreFormPlacement();
    QWidget::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    bool CanClose = true;
    FormCloseQuery(CanClose);
    if (!CanClose) {
        event->ignore();
        return;
    }
    reportSave(FormStorage1->SaveFormPlacement());
    event->accept();
    FormClose();
}
