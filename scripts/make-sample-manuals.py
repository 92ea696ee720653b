#!/usr/bin/env python3
"""Writes sample operator's manuals into a sandbox root.

The manual tab shows the PDF of the terminal's language from the manual
package. The real package is not part of this repository, so the desktop
simulator and the tests get small stand-ins: a title page and three pages of
operator-manual text per language, in A5, laid out as SVG and turned into one
PDF per language by rsvg-convert (fonts from fonts-dejavu-core).

    make-sample-manuals.py ROOT             every language below
    make-sample-manuals.py ROOT de no       only these languages

Each manual is written to ROOT/var/lib/dorovozez-manual-metapackage/
manual_XX.pdf with the upper-case code, as the package installs them.

Exit status: 0 when every manual was written, 2 on a usage or tool error.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
from xml.sax.saxutils import escape

MANUAL_DIR = "var/lib/dorovozez-manual-metapackage"

# A5 in points.
PAGE_WIDTH = 420
PAGE_HEIGHT = 595
MARGIN = 40
BODY_SIZE = 10
LINE_HEIGHT = 14
# DejaVu Sans at 10 pt fits about this many characters in the text column.
WRAP = 62

GREEN = "#2f5d3a"
AMBER = "#e8a317"
INK = "#1e1e1e"

TEXTS = {
    "en": {
        "running": "ISOBUS terminal \u2013 Operator's manual",
        "title": "Operator's Manual",
        "subtitle": "ISOBUS Terminal \u2013 Settings",
        "notice": "Read this manual before you use the terminal and keep it in the cab.",
        "edition": "English \u00b7 Edition 1.0",
        "page": "Page",
        "warning": "WARNING",
        "chapters": [
            ("1  Safety", [
                ("p", "The terminal is a control and display unit for ISOBUS implements. It does "
                      "not replace the operator's attention: watch the tractor, the implement and "
                      "the surroundings at all times."),
                ("w", "Do not operate the terminal while driving on public roads. Stop the "
                      "tractor before you change settings that affect the implement."),
                ("p", "Clean the touch screen with a soft, damp cloth only. Do not use solvents "
                      "or high-pressure cleaners on the terminal."),
                ("p", "Changes to the ISOBUS source address or the UT number take effect only "
                      "after the terminal has been restarted. The terminal asks before it "
                      "restarts."),
            ]),
            ("2  The settings program", [
                ("p", "Tap the small settings button in the corner of the screen to open the "
                      "settings. The tabs on the right switch between the pages:"),
                ("b", "Screen and sound: day and night brightness, brightness mode, speaker and "
                      "line-in volume."),
                ("b", "Time, date and language: time zone, date, time, language and keyboard "
                      "layout."),
                ("b", "Manual: this operator's manual in the language of the terminal."),
                ("b", "Working set: a window of the VT application shown inside the settings."),
                ("b", "Units: number, date and time formats and units of measure."),
                ("b", "VT settings: source address, UT number and time broadcast of both user "
                      "terminals."),
                ("b", "Info: software version, MAC address and licence texts."),
                ("b", "WiFi: join, add and forget wireless networks."),
                ("p", "Tap the exit tab on the left to close the settings."),
            ]),
            ("3  Everyday use", [
                ("h", "3.1  Brightness"),
                ("p", "In automatic mode the terminal follows the tractor's lighting: the night "
                      "brightness is used while the lights are on. Set each level with the day "
                      "and night sliders."),
                ("h", "3.2  Reading the manual"),
                ("p", "Drag the page up or down with one finger to scroll. The manual follows "
                      "the language chosen on the time, date and language page."),
                ("h", "3.3  Language"),
                ("p", "Choose a language with the arrow buttons and confirm it with OK. The "
                      "keyboard layout, the VT application and this manual change with it."),
                ("h", "3.4  Faults"),
                ("p", "If the screen stays dark or does not respond to touch, switch the "
                      "terminal off and on again. Contact your dealer if the fault remains."),
            ]),
        ],
    },
    "de": {
        "running": "ISOBUS-Terminal \u2013 Bedienungsanleitung",
        "title": "Bedienungsanleitung",
        "subtitle": "ISOBUS-Terminal \u2013 Einstellungen",
        "notice": "Lesen Sie diese Anleitung vor der Benutzung des Terminals und bewahren Sie "
                  "sie in der Kabine auf.",
        "edition": "Deutsch \u00b7 Ausgabe 1.0",
        "page": "Seite",
        "warning": "WARNUNG",
        "chapters": [
            ("1  Sicherheit", [
                ("p", "Das Terminal ist eine Bedien- und Anzeigeeinheit f\u00fcr "
                      "ISOBUS-Anbauger\u00e4te. Es ersetzt nicht die Aufmerksamkeit des Fahrers: "
                      "Beobachten Sie Traktor, Anbauger\u00e4t und Umgebung jederzeit."),
                ("w", "Bedienen Sie das Terminal nicht w\u00e4hrend der Fahrt auf "
                      "\u00f6ffentlichen Stra\u00dfen. Halten Sie den Traktor an, bevor Sie "
                      "Einstellungen \u00e4ndern, die das Anbauger\u00e4t betreffen."),
                ("p", "Reinigen Sie den Touchscreen nur mit einem weichen, feuchten Tuch. "
                      "Verwenden Sie keine L\u00f6sungsmittel und keine Hochdruckreiniger."),
                ("p", "\u00c4nderungen der ISOBUS-Quelladresse oder der UT-Nummer werden erst "
                      "nach einem Neustart des Terminals wirksam. Das Terminal fragt vor dem "
                      "Neustart nach."),
            ]),
            ("2  Das Einstellungsprogramm", [
                ("p", "Tippen Sie auf die kleine Einstellungstaste in der Ecke des Bildschirms, "
                      "um die Einstellungen zu \u00f6ffnen. Mit den Reitern auf der rechten Seite "
                      "wechseln Sie zwischen den Seiten:"),
                ("b", "Bildschirm und Ton: Tag- und Nachthelligkeit, Helligkeitsmodus, "
                      "Lautst\u00e4rke von Lautsprecher und Line-In."),
                ("b", "Zeit, Datum und Sprache: Zeitzone, Datum, Uhrzeit, Sprache und "
                      "Tastaturbelegung."),
                ("b", "Anleitung: diese Bedienungsanleitung in der Sprache des Terminals."),
                ("b", "Working Set: ein Fenster der VT-Anwendung innerhalb der Einstellungen."),
                ("b", "Einheiten: Zahlen-, Datums- und Zeitformat sowie Ma\u00dfeinheiten."),
                ("b", "VT-Einstellungen: Quelladresse, UT-Nummer und Zeitsignal beider User "
                      "Terminals."),
                ("b", "Info: Softwareversion, MAC-Adresse und Lizenztexte."),
                ("b", "WLAN: Drahtlosnetzwerke verbinden, hinzuf\u00fcgen und entfernen."),
                ("p", "Tippen Sie auf den Reiter links, um die Einstellungen zu schlie\u00dfen."),
            ]),
            ("3  T\u00e4gliche Bedienung", [
                ("h", "3.1  Helligkeit"),
                ("p", "Im Automatikmodus folgt das Terminal der Beleuchtung des Traktors: Bei "
                      "eingeschaltetem Licht gilt die Nachthelligkeit. Stellen Sie beide Stufen "
                      "mit den Schiebereglern f\u00fcr Tag und Nacht ein."),
                ("h", "3.2  Anleitung lesen"),
                ("p", "Ziehen Sie die Seite mit einem Finger nach oben oder unten, um zu "
                      "bl\u00e4ttern. Die Anleitung folgt der Sprache, die auf der Seite Zeit, "
                      "Datum und Sprache gew\u00e4hlt ist."),
                ("h", "3.3  Sprache"),
                ("p", "W\u00e4hlen Sie eine Sprache mit den Pfeiltasten und best\u00e4tigen Sie "
                      "mit OK. Tastaturbelegung, VT-Anwendung und diese Anleitung wechseln mit."),
                ("h", "3.4  St\u00f6rungen"),
                ("p", "Bleibt der Bildschirm dunkel oder reagiert er nicht auf Ber\u00fchrung, "
                      "schalten Sie das Terminal aus und wieder ein. Besteht die St\u00f6rung "
                      "weiter, wenden Sie sich an Ihren H\u00e4ndler."),
            ]),
        ],
    },
    "fr": {
        "running": "Terminal ISOBUS \u2013 Notice d'utilisation",
        "title": "Notice d'utilisation",
        "subtitle": "Terminal ISOBUS \u2013 R\u00e9glages",
        "notice": "Lisez cette notice avant d'utiliser le terminal et conservez-la dans la "
                  "cabine.",
        "edition": "Fran\u00e7ais \u00b7 \u00c9dition 1.0",
        "page": "Page",
        "warning": "AVERTISSEMENT",
        "chapters": [
            ("1  S\u00e9curit\u00e9", [
                ("p", "Le terminal est une unit\u00e9 de commande et d'affichage pour les outils "
                      "ISOBUS. Il ne remplace pas la vigilance du conducteur\u00a0: surveillez en "
                      "permanence le tracteur, l'outil et les alentours."),
                ("w", "N'utilisez pas le terminal en roulant sur la voie publique. Arr\u00eatez "
                      "le tracteur avant de modifier des r\u00e9glages qui concernent l'outil."),
                ("p", "Nettoyez l'\u00e9cran tactile uniquement avec un chiffon doux et humide. "
                      "N'utilisez ni solvant ni nettoyeur haute pression."),
                ("p", "Une modification de l'adresse source ISOBUS ou du num\u00e9ro UT ne prend "
                      "effet qu'apr\u00e8s le red\u00e9marrage du terminal. Le terminal demande "
                      "confirmation avant de red\u00e9marrer."),
            ]),
            ("2  Le programme de r\u00e9glages", [
                ("p", "Touchez le petit bouton de r\u00e9glages dans le coin de l'\u00e9cran "
                      "pour ouvrir les r\u00e9glages. Les onglets \u00e0 droite permettent de "
                      "passer d'une page \u00e0 l'autre\u00a0:"),
                ("b", "\u00c9cran et son\u00a0: luminosit\u00e9 de jour et de nuit, mode de "
                      "luminosit\u00e9, volume du haut-parleur et de l'entr\u00e9e ligne."),
                ("b", "Heure, date et langue\u00a0: fuseau horaire, date, heure, langue et "
                      "disposition du clavier."),
                ("b", "Notice\u00a0: cette notice d'utilisation dans la langue du terminal."),
                ("b", "Working set\u00a0: une fen\u00eatre de l'application VT affich\u00e9e "
                      "dans les r\u00e9glages."),
                ("b", "Unit\u00e9s\u00a0: formats des nombres, de la date et de l'heure, "
                      "unit\u00e9s de mesure."),
                ("b", "R\u00e9glages VT\u00a0: adresse source, num\u00e9ro UT et diffusion de "
                      "l'heure des deux terminaux utilisateur."),
                ("b", "Info\u00a0: version du logiciel, adresse MAC et textes de licence."),
                ("b", "WiFi\u00a0: se connecter \u00e0 un r\u00e9seau sans fil, l'ajouter ou "
                      "l'oublier."),
                ("p", "Touchez l'onglet de sortie \u00e0 gauche pour fermer les r\u00e9glages."),
            ]),
            ("3  Utilisation courante", [
                ("h", "3.1  Luminosit\u00e9"),
                ("p", "En mode automatique, le terminal suit l'\u00e9clairage du tracteur\u00a0: "
                      "la luminosit\u00e9 de nuit s'applique lorsque les feux sont allum\u00e9s. "
                      "R\u00e9glez chaque niveau avec les curseurs jour et nuit."),
                ("h", "3.2  Lire la notice"),
                ("p", "Faites glisser la page vers le haut ou vers le bas avec un doigt pour la "
                      "faire d\u00e9filer. La notice suit la langue choisie sur la page heure, "
                      "date et langue."),
                ("h", "3.3  Langue"),
                ("p", "Choisissez une langue avec les fl\u00e8ches et confirmez avec OK. La "
                      "disposition du clavier, l'application VT et cette notice changent en "
                      "m\u00eame temps."),
                ("h", "3.4  Pannes"),
                ("p", "Si l'\u00e9cran reste noir ou ne r\u00e9agit plus au toucher, "
                      "\u00e9teignez puis rallumez le terminal. Si le d\u00e9faut persiste, "
                      "adressez-vous \u00e0 votre concessionnaire."),
            ]),
        ],
    },
    "no": {
        "running": "ISOBUS-terminal \u2013 Brukerh\u00e5ndbok",
        "title": "Brukerh\u00e5ndbok",
        "subtitle": "ISOBUS-terminal \u2013 innstillinger",
        "notice": "Les denne h\u00e5ndboken f\u00f8r du bruker terminalen, og oppbevar den i "
                  "f\u00f8rerhuset.",
        "edition": "Norsk \u00b7 Utgave 1.0",
        "page": "Side",
        "warning": "ADVARSEL",
        "chapters": [
            ("1  Sikkerhet", [
                ("p", "Terminalen er en betjenings- og visningsenhet for ISOBUS-redskaper. Den "
                      "erstatter ikke f\u00f8rerens oppmerksomhet: F\u00f8lg med p\u00e5 "
                      "traktoren, redskapet og omgivelsene hele tiden."),
                ("w", "Ikke betjen terminalen mens du kj\u00f8rer p\u00e5 offentlig vei. Stans "
                      "traktoren f\u00f8r du endrer innstillinger som p\u00e5virker redskapet."),
                ("p", "Rengj\u00f8r ber\u00f8ringsskjermen bare med en myk, fuktig klut. Ikke "
                      "bruk l\u00f8semidler eller h\u00f8ytrykksvasker."),
                ("p", "Endringer av ISOBUS-kildeadressen eller UT-nummeret trer i kraft "
                      "f\u00f8rst etter at terminalen er startet p\u00e5 nytt. Terminalen "
                      "sp\u00f8r f\u00f8r den starter p\u00e5 nytt."),
            ]),
            ("2  Innstillingsprogrammet", [
                ("p", "Trykk p\u00e5 den lille innstillingsknappen i hj\u00f8rnet av skjermen "
                      "for \u00e5 \u00e5pne innstillingene. Med fanene p\u00e5 h\u00f8yre side "
                      "bytter du mellom sidene:"),
                ("b", "Skjerm og lyd: lysstyrke dag og natt, lysstyrkemodus, volum for "
                      "h\u00f8yttaler og linjeinngang."),
                ("b", "Tid, dato og spr\u00e5k: tidssone, dato, klokkeslett, spr\u00e5k og "
                      "tastaturoppsett."),
                ("b", "H\u00e5ndbok: denne brukerh\u00e5ndboken p\u00e5 terminalens "
                      "spr\u00e5k."),
                ("b", "Working set: et vindu fra VT-programmet vist inne i innstillingene."),
                ("b", "Enheter: tall-, dato- og tidsformat og m\u00e5leenheter."),
                ("b", "VT-innstillinger: kildeadresse, UT-nummer og tidssignal for begge "
                      "brukerterminalene."),
                ("b", "Info: programvareversjon, MAC-adresse og lisenstekster."),
                ("b", "WiFi: koble til, legge til og glemme tr\u00e5dl\u00f8se nettverk."),
                ("p", "Trykk p\u00e5 avslutningsfanen til venstre for \u00e5 lukke "
                      "innstillingene."),
            ]),
            ("3  Daglig bruk", [
                ("h", "3.1  Lysstyrke"),
                ("p", "I automatisk modus f\u00f8lger terminalen traktorens lys: "
                      "Nattlysstyrken brukes n\u00e5r lysene er p\u00e5. Still inn hvert "
                      "niv\u00e5 med glidebryterne for dag og natt."),
                ("h", "3.2  Lese h\u00e5ndboken"),
                ("p", "Dra siden opp eller ned med \u00e9n finger for \u00e5 bla. "
                      "H\u00e5ndboken f\u00f8lger spr\u00e5ket som er valgt p\u00e5 siden for "
                      "tid, dato og spr\u00e5k."),
                ("h", "3.3  Spr\u00e5k"),
                ("p", "Velg et spr\u00e5k med pilknappene og bekreft med OK. Tastaturoppsettet, "
                      "VT-programmet og denne h\u00e5ndboken skifter samtidig."),
                ("h", "3.4  Feil"),
                ("p", "Hvis skjermen forblir m\u00f8rk eller ikke reagerer p\u00e5 "
                      "ber\u00f8ring, sl\u00e5r du terminalen av og p\u00e5 igjen. Kontakt "
                      "forhandleren hvis feilen vedvarer."),
            ]),
        ],
    },
}


def svg_page(body):
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{PAGE_WIDTH}pt" '
        f'height="{PAGE_HEIGHT}pt" viewBox="0 0 {PAGE_WIDTH} {PAGE_HEIGHT}" '
        'font-family="DejaVu Sans">\n'
        f'<rect width="{PAGE_WIDTH}" height="{PAGE_HEIGHT}" fill="white"/>\n'
        f"{body}</svg>\n"
    )


def text(x, y, content, size=BODY_SIZE, weight="normal", fill=INK, anchor="start"):
    return (
        f'<text x="{x}" y="{y}" font-size="{size}" font-weight="{weight}" fill="{fill}" '
        f'text-anchor="{anchor}">{escape(content)}</text>\n'
    )


def title_page(t):
    parts = [
        f'<rect x="0" y="0" width="{PAGE_WIDTH}" height="210" fill="{GREEN}"/>\n',
        f'<rect x="0" y="210" width="{PAGE_WIDTH}" height="6" fill="{AMBER}"/>\n',
        text(MARGIN, 110, t["title"], size=30, weight="bold", fill="white"),
        text(MARGIN, 145, t["subtitle"], size=15, fill="white"),
    ]
    # The terminal: housing, screen with a tab column, a row of keys.
    parts.append(
        '<g transform="translate(110 260)">\n'
        '<rect width="200" height="160" rx="14" fill="#3b3b3b"/>\n'
        '<rect x="14" y="14" width="150" height="118" rx="3" fill="#101010"/>\n'
        f'<rect x="22" y="24" width="104" height="8" fill="{AMBER}"/>\n'
        '<rect x="22" y="42" width="80" height="5" fill="#9a9a9a"/>\n'
        '<rect x="22" y="54" width="92" height="5" fill="#9a9a9a"/>\n'
        '<rect x="22" y="66" width="70" height="5" fill="#9a9a9a"/>\n'
        '<rect x="136" y="20" width="22" height="22" rx="3" fill="#6d6d6d"/>\n'
        '<rect x="136" y="48" width="22" height="22" rx="3" fill="#6d6d6d"/>\n'
        '<rect x="136" y="76" width="22" height="22" rx="3" fill="#6d6d6d"/>\n'
        '<circle cx="182" cy="40" r="8" fill="#5a5a5a"/>\n'
        '<circle cx="182" cy="70" r="8" fill="#5a5a5a"/>\n'
        '<circle cx="182" cy="100" r="8" fill="#5a5a5a"/>\n'
        '<rect x="30" y="140" width="120" height="8" rx="4" fill="#5a5a5a"/>\n'
        "</g>\n"
    )
    y = 470
    for line in textwrap.wrap(t["notice"], WRAP):
        parts.append(text(MARGIN, y, line, size=BODY_SIZE + 1))
        y += LINE_HEIGHT + 2
    parts.append(text(MARGIN, PAGE_HEIGHT - 40, t["edition"], size=9, fill="#555555"))
    return svg_page("".join(parts))


def content_page(t, heading, blocks, number):
    parts = [
        f'<rect x="0" y="0" width="{PAGE_WIDTH}" height="28" fill="{GREEN}"/>\n',
        text(MARGIN, 18, t["running"], size=9, fill="white"),
        text(MARGIN, 70, heading, size=18, weight="bold", fill=GREEN),
        f'<rect x="{MARGIN}" y="78" width="{PAGE_WIDTH - 2 * MARGIN}" height="1.5" '
        f'fill="{AMBER}"/>\n',
    ]
    y = 104
    for kind, content in blocks:
        if kind == "h":
            y += 4
            parts.append(text(MARGIN, y, content, size=BODY_SIZE + 2, weight="bold", fill=GREEN))
            y += LINE_HEIGHT + 2
        elif kind == "p":
            for line in textwrap.wrap(content, WRAP):
                parts.append(text(MARGIN, y, line))
                y += LINE_HEIGHT
            y += 8
        elif kind == "b":
            lines = textwrap.wrap(content, WRAP - 3)
            parts.append(f'<circle cx="{MARGIN + 3}" cy="{y - 3.5}" r="2.2" fill="{AMBER}"/>\n')
            for line in lines:
                parts.append(text(MARGIN + 12, y, line))
                y += LINE_HEIGHT
            y += 4
        elif kind == "w":
            lines = textwrap.wrap(content, WRAP - 4)
            height = 30 + LINE_HEIGHT * len(lines)
            parts.append(
                f'<rect x="{MARGIN}" y="{y - 12}" width="{PAGE_WIDTH - 2 * MARGIN}" '
                f'height="{height}" rx="4" fill="#fff4d6" stroke="{AMBER}" stroke-width="1.5"/>\n'
            )
            parts.append(text(MARGIN + 10, y + 4, "\u26a0 " + t["warning"], size=BODY_SIZE,
                              weight="bold", fill="#8a5a00"))
            y += 22
            for line in lines:
                parts.append(text(MARGIN + 10, y, line))
                y += LINE_HEIGHT
            y += 18
    parts.append(text(PAGE_WIDTH / 2, PAGE_HEIGHT - 24, f'{t["page"]} {number}', size=9,
                      fill="#555555", anchor="middle"))
    return svg_page("".join(parts))


def write_manual(code, target, scratch):
    t = TEXTS[code]
    pages = [title_page(t)]
    for number, (heading, blocks) in enumerate(t["chapters"], start=2):
        pages.append(content_page(t, heading, blocks, number))
    files = []
    for index, page in enumerate(pages):
        name = os.path.join(scratch, f"{code}-{index}.svg")
        with open(name, "w", encoding="utf-8") as out:
            out.write(page)
        files.append(name)
    partial = os.path.join(scratch, f"manual_{code.upper()}.pdf")
    subprocess.run(["rsvg-convert", "-f", "pdf", "-o", partial] + files, check=True)
    shutil.move(partial, target)


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = argv[1]
    codes = [code.lower() for code in argv[2:]] or sorted(TEXTS)
    unknown = [code for code in codes if code not in TEXTS]
    if unknown:
        print(f"no sample text for: {' '.join(unknown)} (have: {' '.join(sorted(TEXTS))})",
              file=sys.stderr)
        return 2
    if shutil.which("rsvg-convert") is None:
        print("rsvg-convert is missing (Debian package librsvg2-bin)", file=sys.stderr)
        return 2
    directory = os.path.join(root, MANUAL_DIR)
    os.makedirs(directory, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="sample-manuals-") as scratch:
        for code in codes:
            target = os.path.join(directory, f"manual_{code.upper()}.pdf")
            try:
                write_manual(code, target, scratch)
            except (OSError, subprocess.CalledProcessError) as error:
                print(f"cannot write {target}: {error}", file=sys.stderr)
                return 2
            print(target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
