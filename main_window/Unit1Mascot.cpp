// Handlers of the main window for the mascot: its hops and the Vevar window.
#include "main_window/Unit1.h"

#include "dialogs/Unit3.h"
#include "dialogs/Vevar.h"
#include "main_window/Wintop.h"
#include "services/Services.h"

#include <array>

namespace {

struct Place {
    int left;
    int top;
    const char* hint; // a source text
};

// Where the mascot may land: each place keeps the figure inside the window
// and above the banner.
constexpr std::array<Place, kMascotPlaces> kPlaces{{
    {226, 16, kFarHint},
    {226, 55, QT_TRANSLATE_NOOP("TForm1", "Youpi !")},
    {329, 27, QT_TRANSLATE_NOOP("TForm1", "Hé ho !")},
    {332, 63, QT_TRANSLATE_NOOP("TForm1", "Toujours là ...")},
    {309, 90, QT_TRANSLATE_NOOP("TForm1", "C'est pour bientôt ?")},
    {206, 91, QT_TRANSLATE_NOOP("TForm1", "Aïe !")},
    {98, 26, QT_TRANSLATE_NOOP("TForm1", "Pas trop long ?")},
    {98, 82, QT_TRANSLATE_NOOP("TForm1", "Je m'ennuie ...")},
    {98, 95, QT_TRANSLATE_NOOP("TForm1", "Bof !")},
    {292, 2, QT_TRANSLATE_NOOP("TForm1", "T'as de beaux yeux ...")},
    {334, 93, QT_TRANSLATE_NOOP("TForm1", "Coucou !")},
    {210, 52, QT_TRANSLATE_NOOP("TForm1", "On se calme !")},
    {206, 90, QT_TRANSLATE_NOOP("TForm1", "L'heure de la sortie ...")},
    {244, 87, QT_TRANSLATE_NOOP("TForm1", "Enfin seul !")},
    {260, 95, QT_TRANSLATE_NOOP("TForm1", "Pardon !")},
    {313, 2, QT_TRANSLATE_NOOP("TForm1", "Fébrile ?")},
    {334, 63, QT_TRANSLATE_NOOP("TForm1", "Patience !")},
    {334, 93, QT_TRANSLATE_NOOP("TForm1", "Avec le temps ...")},
    {215, 90, QT_TRANSLATE_NOOP("TForm1", "Ouf !")},
    {223, 10, QT_TRANSLATE_NOOP("TForm1", "Fini ?")},
}};

} // namespace

void TForm1::Timer2Timer() {
    auto& random = *services::current().random;
    random.randomize(uint32_t(services::current().clock->now().time().msecsSinceStartOfDay()));
    const int drawn = random.random(int(kPlaces.size()));

    RxGIFAnimator1->setVisible(false);
    // A draw outside the table (a random source that breaks its promise) is a
    // failed hop: the mascot stays where it was. Nothing here throws.
    if (drawn >= 0 && std::size_t(drawn) < kPlaces.size()) {
        const Place& place = kPlaces[std::size_t(drawn)];
        RxGIFAnimator1->setLeft(place.left);
        RxGIFAnimator1->setTop(place.top);
        RxGIFAnimator1->setHint(tr(place.hint));
    }
    RxGIFAnimator1->setVisible(true);
}

void TForm1::RxGIFAnimator1DblClick() {
    PremierPlan(this, false);
    if (!datesAreValid())
        return;
    Timer2->setEnabled(false);
    RxGIFAnimator1->setVisible(false);
    if (!Form4)
        Form4 = new TForm4(this); // on its first opening, off the start-up
    Form4->RxGIFAnimator1->setFrameIndex(kWormFirstFrame);
    Form4->RxGIFAnimator1->setAnimate(true);
    CentrerFenetre(Form4, this);
    Form4->exec();
    RxGIFAnimator1->setVisible(true);
    Timer2->setEnabled(true);
    PremierPlan(this, true);
}
