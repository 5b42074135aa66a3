// Seeds of the layout target: layouts of the forms the game's screens take (windows of every
// layout type, property elements with the value forms, a byte-order mark, the declaration,
// comments, a DOCTYPE, character data, entities, two root windows, taken names and types
// without factories), and near-misses.
#include <string>

#include "FuzzSeeds.h"

// Supplies whole layout texts with no choice byte in front. The target parses each as terminated
// text, then walks it twice as raw bytes, and the first walk must succeed exactly when the parse
// finds a top-level element.
ZV_FUZZ_SEEDS(ui_layout) {
    // The entities make the title "OK & go A". The escape \xBF ends at '<'; a hex digit there
    // would be taken into it.
    seeds.add("screen",
              "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<Layout>\n"
              "  <Window Type=\"UiControl\" Name=\"root\">\n"
              "    <Property Name=\"ContentSize\" Value=\"{640, 960}\"/>\n"
              "    <Property Name=\"Position\" Value=\"{320.5, -10.0}\"/>\n"
              "    <Window Type=\"UiControlButton\" Name=\"ok\">\n"
              "      <Property Name=\"Visible\" Value=\"yes\"/>\n"
              "      <Property Name=\"StateNormalTitle\" Value=\"OK &amp; go &#x41;\"/>\n"
              "      <Property Name=\"StateNormalTitleColor\" Value=\"FFFFCC00\"/>\n"
              "    </Window>\n"
              "    <Widget Type=\"UiLabelTTF\" Name=\"title\"><Panel Name=\"ScaleX\" Value=\"1.5\"/></Widget>\n"
              "  </Window>\n"
              "</Layout>\n");
    // Brackets that open no element: the DOCTYPE holds a '>' before its own end, and the tags in
    // the comment and the CDATA are only text.
    seeds.add("misc",
              "<!DOCTYPE Layout [ <!ELEMENT Layout ANY> ]>\n<!-- a comment <W> -->\n"
              "<L><W Type='UiNode' Name='a'><![CDATA[<raw>]]><P Name='AnchorPoint' Value='{0.5,0.5}'/>"
              "<P Name='Zorder' Value='-3'/><P Name='newRenderGroup' Value='1'/><?pi x?>text</W></L>");
    // Every name differs, because a window whose name is taken adds nothing to the registry.
    seeds.add("kinds",
              "<L><W Type='UiControl' Name='c'><P Name='TouchEnabled' Value='true'/>"
              "<W Type='UiSpriteUI' Name='s'/><W Type='UiLabelTTF' Name='l'/><W Type='UiScale9SpriteUI' Name='n'/>"
              "<W Type='UiControlCheckButton' Name='k'/><W Type='UiControlRadioButton' Name='r'/>"
              "<W Type='UiControlRadioButtonEx' Name='x'/><W Type='UiEditBox' Name='e'/>"
              "<W Type='UiControlRichLabel' Name='h'/><W Type='UiLabelArtFont' Name='f'/>"
              "<W Type='UiControlScrollView' Name='v'><P Name='CellNum' Value='2'/>"
              "<W Type='UiNode' Name='row'><P Name='Position' Value='{1, 2}'/></W></W></W></L>");
    // Values at the edges: an opacity above 255, 1e30 that no int holds, negative sizes, an empty
    // image, and a text with nothing before its colon.
    seeds.add("control keys",
              "<L><W Type='UiControl' Name='c'><P Name='Enabled' Value='false'/><P Name='Color' Value='80FF8000'/>"
              "<P Name='Opacity' Value='300'/><P Name='TouchSwallow' Value='no'/>"
              "<W Type='UiControlButton' Name='b'><P Name='StateNormalBackgroundSprite' Value='ui.zsprite:btn'/>"
              "<P Name='EnabledScale9' Value='true'/><P Name='ContentSize' Value='{120, 40}'/>"
              "<P Name='StateHighlightedBackgroundSprite' Value=''/><P Name='StateNormalResTitle' Value=':t'/>"
              "<P Name='TitleStrokeEnable' Value='true'/><P Name='Dimensions' Value='{-20, 30.7}'/>"
              "<P Name='HorizontalMargin' Value='-5'/><P Name='StateNormalTitleSize' Value='1e9'/></W>"
              "<W Type='UiScale9SpriteUI' Name='n'><P Name='Image' Value='f.png'/>"
              "<P Name='CapInsets' Value='{{-4, 4},{1e30, 8}}'/></W>"
              "<W Type='UiSpriteUI' Name='s'><P Name='Image' Value='a:b:c'/><P Name='FlipX' Value='1'/></W></W></L>");
    // One window has no Name, one no Type, and "late" stands beside L as a second top-level
    // element. The second walk must leave the control count unchanged.
    seeds.add("duplicates",
              "<L><W Type='UiNode' Name='a'/><W Type='UiNode' Name='a'><W Type='UiNode' Name='b'/></W>"
              "<W Type='UiControlSlider' Name='s'/><W Name='t'/><P Name='Visible' Value='false'/>"
              "<W Type='UiNode'><P Name='Visible' Value='no'/></W></L><W Type='UiNode' Name='late'/>");
    // Six elements without a Type surround the window, so checkParse meets it at depth 7.
    seeds.add("nested", "<a><b><c><d><e><f><W Type=\"UiNode\"/></f></e></d></c></b></a>");
    // The last tag lacks its '>', so the parse is refused and the walk must return false with no
    // controls.
    seeds.add("broken", "<Layout><Window Type=\"UiNode\"></Layout");
    // With no element to find, the walk must return false here too.
    seeds.add("empty", "");
}
