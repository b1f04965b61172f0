#include "resources/gameresources.h"

#include <QFontDatabase>
#include <QStringList>

namespace zorvik {

namespace {

// The pictures' sources are C arrays; each defines one `NAME_xpm`.
#include "arrow.xpm"
#include "frame.xpm"
#include "junkheap.xpm"
#include "probot.xpm"
#include "robot.xpm"
#include "you.xpm"
#include "zorvik.xpm"

const QString IpaPGothicFile = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf");

} // namespace

QImage GamePicture(TPicture picture)
{
    switch (picture) {
    case TPicture::Robot: return QImage(robot_xpm);
    case TPicture::JunkHeap: return QImage(junkheap_xpm);
    case TPicture::You: return QImage(you_xpm);
    case TPicture::Probot: return QImage(probot_xpm);
    case TPicture::Frame: return QImage(frame_xpm);
    case TPicture::Arrow: return QImage(arrow_xpm);
    case TPicture::Icon: return QImage(zorvik_xpm);
    }
    return QImage();
}

void InstallGameFonts()
{
    static const bool installed = [] {
        QStringList faces;
        // A missing file is no failure: fontconfig may still know the face
        // by name, and Noto Sans CJK JP remains as the second choice.
        const int id = QFontDatabase::addApplicationFont(IpaPGothicFile);
        if (id >= 0) faces += QFontDatabase::applicationFontFamilies(id);
        for (const QString& face : {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")}) {
            if (!faces.contains(face)) faces += face;
        }
        QFont::insertSubstitutions(GameFontFamily, faces);
        return true;
    }();
    Q_UNUSED(installed);
}

QFont GameFont()
{
    QFont font(GameFontFamily);
    font.setPixelSize(12);
    // Every property counts as given, the plain ones included: a window
    // with this font takes nothing from the application's font, neither
    // the face nor its weight, style or hinting.
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

bool CanShowJapanese()
{
    return !QFontDatabase::families(QFontDatabase::Japanese).isEmpty();
}

} // namespace zorvik
