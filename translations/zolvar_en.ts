<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>LimitedLineEdit</name>
    <message>
        <source>Limite de %1 caractères atteinte.</source>
        <translation>Limit of %1 characters reached.</translation>
    </message>
    <message>
        <source>Caractères laissés de côté : ils ne peuvent pas être enregistrés.</source>
        <translation>Characters left out: they cannot be saved.</translation>
    </message>
</context>
<context>
    <name>TBtnBottomDlg</name>
    <message>
        <source>Valide la saisie</source>
        <translation>Confirms the entry</translation>
    </message>
    <message>
        <source>Annule la saisie</source>
        <translation>Cancels the entry</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Annuler</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Texte saisi</source>
        <translation>Entered text</translation>
    </message>
    <message>
        <source>Boîte de saisie</source>
        <translation>Input box</translation>
    </message>
    <message>
        <source>Entrez le libellé :</source>
        <translation>Enter the label:</translation>
    </message>
    <message>
        <source>%1
(%2 caractères maximum).</source>
        <translation>%1
(%2 characters at most).</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Nous sommes le</source>
        <translation>Today is</translation>
    </message>
    <message>
        <source>Autre date : </source>
        <translation>Other date:</translation>
    </message>
    <message>
        <source>Youpi !!!</source>
        <translation>Hooray!!!</translation>
    </message>
    <message numerus="yes">
        <source>Nombre de jours avant le jour J = %1 ...</source>
        <translation>
            <numerusform>%1 day to go until D-day ...</numerusform>
            <numerusform>%1 days to go until D-day ...</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Nombre de jour avant le jour J = %1 ...</source>
        <translation>
            <numerusform>%1 day to go until D-day ...</numerusform>
            <numerusform>%1 days to go until D-day ...</numerusform>
        </translation>
    </message>
    <message>
        <source>Compte les jours qui restent avant le jour J. La touche Menu ou Maj+F10 ouvre le menu des modifications.</source>
        <translation>Counts the days left until D-day. The Menu key or Shift+F10 opens the editing menu.</translation>
    </message>
    <message>
        <source>Date d&apos;origine : par défaut, date
du jour à chaque lancement.</source>
        <translation>Starting date: by default,
today&apos;s date at each start.</translation>
    </message>
    <message>
        <source>Date d&apos;origine</source>
        <translation>Starting date</translation>
    </message>
    <message>
        <source>Au format jour, mois, année ; par défaut, la date du jour à chaque lancement. Entrée actualise le compte.</source>
        <translation>As day, month, year; by default, today&apos;s date at each start. Enter refreshes the count.</translation>
    </message>
    <message>
        <source>Libellé de la date d&apos;origine</source>
        <translation>Label of the starting date</translation>
    </message>
    <message>
        <source>Double-cliquez sur le
libellé pour le modifier</source>
        <translation>Double-click the label
to change it</translation>
    </message>
    <message>
        <source>Libellé de la date du jour J ; double-cliquez sur le libellé, ou touche Menu, pour le modifier</source>
        <translation>Label of the D-day date; double-click the label, or press the Menu key, to change it</translation>
    </message>
    <message>
        <source>Date du jour &apos;J&apos;</source>
        <translation>D-day date</translation>
    </message>
    <message>
        <source>Date du jour J</source>
        <translation>D-day date</translation>
    </message>
    <message>
        <source>Date visée, au format jour, mois, année. Entrée actualise le compte.</source>
        <translation>Target date, as day, month, year. Enter refreshes the count.</translation>
    </message>
    <message>
        <source>&amp;Actualiser</source>
        <translation>&amp;Refresh</translation>
    </message>
    <message>
        <source>Actualiser si changement
de date d&apos;origine ou de
date du jour &apos;J&apos;.</source>
        <translation>Refresh after changing
the starting date or
the D-day date.</translation>
    </message>
    <message>
        <source>Recalcule le nombre de jours avant le jour J après un changement de date d&apos;origine ou de date du jour J</source>
        <translation>Counts the days until D-day again after a change of the starting date or of the D-day date</translation>
    </message>
    <message>
        <source>&amp;Quitter</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>Quitter</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Ferme Zolvar</source>
        <translation>Closes Zolvar</translation>
    </message>
    <message>
        <source>Aide</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Ouvre la fenêtre d&apos;aide (F1)</source>
        <translation>Opens the help window (F1)</translation>
    </message>
    <message>
        <source>Mascotte</source>
        <translation>Mascot</translation>
    </message>
    <message>
        <source>Ver animé qui change de place ; double-clic ou touche Menu pour ouvrir Vevar</source>
        <translation>Animated worm that moves around; double-click or press the Menu key to open Vevar</translation>
    </message>
    <message>
        <source>Titre de la fenêtre</source>
        <translation>Window title</translation>
    </message>
    <message>
        <source>Compte à rebours</source>
        <translation>Countdown</translation>
    </message>
    <message>
        <source>Horloge</source>
        <translation>Clock</translation>
    </message>
    <message>
        <source>Horloge analogique</source>
        <translation>Analog clock</translation>
    </message>
    <message>
        <source>Youpi !</source>
        <translation>Yippee!</translation>
    </message>
    <message>
        <source>%1 n&apos;est pas une date valide</source>
        <translation>%1 is not a valid date</translation>
    </message>
    <message>
        <source>Date prévue pour la Retraite :</source>
        <translation>Planned retirement date:</translation>
    </message>
    <message>
        <source>Zolvar !</source>
        <translation>Zolvar!</translation>
    </message>
    <message>
        <source>Çà approche ...</source>
        <translation>Getting close ...</translation>
    </message>
    <message>
        <source>Modifier le &amp;libellé</source>
        <translation>Change the &amp;label</translation>
    </message>
    <message>
        <source>Modifier le &amp;titre</source>
        <translation>Change the &amp;title</translation>
    </message>
    <message>
        <source>Ouvrir &amp;Vevar</source>
        <translation>Open &amp;Vevar</translation>
    </message>
    <message>
        <source>Saisie du libellé date</source>
        <translation>Date label</translation>
    </message>
    <message>
        <source>Entrez un libellé pour la date :</source>
        <translation>Enter a label for the date:</translation>
    </message>
    <message>
        <source>Saisie du titre de la fenêtre</source>
        <translation>Window title</translation>
    </message>
    <message>
        <source>Entrez un titre pour la fenêtre :</source>
        <translation>Enter a title for the window:</translation>
    </message>
    <message>
        <source>Hé ho !</source>
        <translation>Hey there!</translation>
    </message>
    <message>
        <source>Toujours là ...</source>
        <translation>Still here ...</translation>
    </message>
    <message>
        <source>C&apos;est pour bientôt ?</source>
        <translation>Is it soon?</translation>
    </message>
    <message>
        <source>Aïe !</source>
        <translation>Ouch!</translation>
    </message>
    <message>
        <source>Pas trop long ?</source>
        <translation>Not too long?</translation>
    </message>
    <message>
        <source>Je m&apos;ennuie ...</source>
        <translation>I&apos;m bored ...</translation>
    </message>
    <message>
        <source>Bof !</source>
        <translation>Meh!</translation>
    </message>
    <message>
        <source>T&apos;as de beaux yeux ...</source>
        <translation>You&apos;ve got lovely eyes ...</translation>
    </message>
    <message>
        <source>Coucou !</source>
        <translation>Peekaboo!</translation>
    </message>
    <message>
        <source>On se calme !</source>
        <translation>Calm down!</translation>
    </message>
    <message>
        <source>L&apos;heure de la sortie ...</source>
        <translation>Home time ...</translation>
    </message>
    <message>
        <source>Enfin seul !</source>
        <translation>Alone at last!</translation>
    </message>
    <message>
        <source>Pardon !</source>
        <translation>Sorry!</translation>
    </message>
    <message>
        <source>Fébrile ?</source>
        <translation>Nervous?</translation>
    </message>
    <message>
        <source>Patience !</source>
        <translation>Patience!</translation>
    </message>
    <message>
        <source>Avec le temps ...</source>
        <translation>In time ...</translation>
    </message>
    <message>
        <source>Ouf !</source>
        <translation>Phew!</translation>
    </message>
    <message>
        <source>Fini ?</source>
        <translation>Done?</translation>
    </message>
    <message>
        <source>Ne peut écrire dans %1</source>
        <translation>Cannot write to %1</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Texte de l&apos;aide</source>
        <translation>Help text</translation>
    </message>
    <message>
        <source>Mode d&apos;emploi de Zolvar</source>
        <translation>How to use Zolvar</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Ferme l&apos;aide</source>
        <translation>Closes the help</translation>
    </message>
    <message>
        <source>Emblème de Zolvar</source>
        <translation>Zolvar&apos;s emblem</translation>
    </message>
    <message>
        <source>Aide de Zolvar</source>
        <translation>Zolvar Help</translation>
    </message>
    <message>
        <source>Tab mène au texte de l&apos;aide, à lire avec les flèches.</source>
        <translation>Tab leads to the help text, read it with the arrow keys.</translation>
    </message>
    <message>
        <source>Défilement de l&apos;aide</source>
        <translation>Help scroll bar</translation>
    </message>
</context>
<context>
    <name>TForm4</name>
    <message>
        <source>Ouille !</source>
        <translation>Ouch!</translation>
    </message>
    <message>
        <source>Ver</source>
        <translation>Worm</translation>
    </message>
    <message>
        <source>Le ver de Zolvar, animé</source>
        <translation>Zolvar&apos;s worm, animated</translation>
    </message>
    <message>
        <source>B&amp;of !</source>
        <translation>&amp;Meh!</translation>
    </message>
    <message>
        <source>Ferme la fenêtre</source>
        <translation>Closes the window</translation>
    </message>
    <message>
        <source>Le ver de Zolvar dit : %1</source>
        <translation>Zolvar&apos;s worm says: %1</translation>
    </message>
</context>
<context>
    <name>widgets::Accessible</name>
    <message>
        <source>Info-bulle : %1</source>
        <translation>Tooltip: %1</translation>
    </message>
</context>
<context>
    <name>widgets::AnalogClock</name>
    <message numerus="yes">
        <source>%n heures</source>
        <translation>
            <numerusform>%n o&apos;clock</numerusform>
            <numerusform>%n o&apos;clock</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n heures %1</source>
        <translation>
            <numerusform>%n:%1</numerusform>
            <numerusform>%n:%1</numerusform>
        </translation>
    </message>
</context>
</TS>
