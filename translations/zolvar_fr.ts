<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="fr">
<context>
    <name>LimitedLineEdit</name>
    <message>
        <source>Limite de %1 caractères atteinte.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Caractères laissés de côté : ils ne peuvent pas être enregistrés.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TBtnBottomDlg</name>
    <message>
        <source>Valide la saisie</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Annule la saisie</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Annuler</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Texte saisi</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Boîte de saisie</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entrez le libellé :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1
(%2 caractères maximum).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Nous sommes le</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Autre date : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Youpi !!!</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Nombre de jours avant le jour J = %1 ...</source>
        <translation>
            <numerusform>Nombre de jours avant le jour J = %1 ...</numerusform>
            <numerusform>Nombre de jours avant le jour J = %1 ...</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Nombre de jour avant le jour J = %1 ...</source>
        <translation>
            <numerusform>Nombre de jour avant le jour J = %1 ...</numerusform>
            <numerusform>Nombre de jour avant le jour J = %1 ...</numerusform>
        </translation>
    </message>
    <message>
        <source>Compte les jours qui restent avant le jour J. La touche Menu ou Maj+F10 ouvre le menu des modifications.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date d&apos;origine : par défaut, date
du jour à chaque lancement.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date d&apos;origine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Au format jour, mois, année ; par défaut, la date du jour à chaque lancement. Entrée actualise le compte.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Libellé de la date d&apos;origine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Double-cliquez sur le
libellé pour le modifier</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Libellé de la date du jour J ; double-cliquez sur le libellé, ou touche Menu, pour le modifier</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date du jour &apos;J&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date du jour J</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date visée, au format jour, mois, année. Entrée actualise le compte.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Actualiser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Actualiser si changement
de date d&apos;origine ou de
date du jour &apos;J&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recalcule le nombre de jours avant le jour J après un changement de date d&apos;origine ou de date du jour J</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quitter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quitter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ferme Zolvar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ouvre la fenêtre d&apos;aide (F1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mascotte</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ver animé qui change de place ; double-clic ou touche Menu pour ouvrir Vevar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Titre de la fenêtre</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compte à rebours</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Horloge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Horloge analogique</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Youpi !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 n&apos;est pas une date valide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date prévue pour la Retraite :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zolvar !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Çà approche ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modifier le &amp;libellé</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modifier le &amp;titre</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ouvrir &amp;Vevar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saisie du libellé date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entrez un libellé pour la date :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saisie du titre de la fenêtre</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entrez un titre pour la fenêtre :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hé ho !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toujours là ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&apos;est pour bientôt ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aïe !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pas trop long ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Je m&apos;ennuie ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bof !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>T&apos;as de beaux yeux ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Coucou !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On se calme !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>L&apos;heure de la sortie ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enfin seul !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pardon !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fébrile ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Patience !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Avec le temps ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ouf !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fini ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ne peut écrire dans %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Texte de l&apos;aide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mode d&apos;emploi de Zolvar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ferme l&apos;aide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Emblème de Zolvar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aide de Zolvar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tab mène au texte de l&apos;aide, à lire avec les flèches.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Défilement de l&apos;aide</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TForm4</name>
    <message>
        <source>Ouille !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ver</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Le ver de Zolvar, animé</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>B&amp;of !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ferme la fenêtre</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Le ver de Zolvar dit : %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>widgets::Accessible</name>
    <message>
        <source>Info-bulle : %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>widgets::AnalogClock</name>
    <message numerus="yes">
        <source>%n heures</source>
        <translation>
            <numerusform>%n heure</numerusform>
            <numerusform>%n heures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n heures %1</source>
        <translation>
            <numerusform>%n heure %1</numerusform>
            <numerusform>%n heures %1</numerusform>
        </translation>
    </message>
</context>
</TS>
