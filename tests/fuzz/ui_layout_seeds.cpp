// Seeds of the layout target: layouts of the forms the game's screens take (windows,
// property elements with the value forms, a byte-order mark, the declaration, comments, a
// DOCTYPE, character data, entities), and near-misses.
#include <string>

#include "FuzzSeeds.h"

ZV_FUZZ_SEEDS(ui_layout) {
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
    seeds.add("misc",
              "<!DOCTYPE Layout [ <!ELEMENT Layout ANY> ]>\n<!-- a comment <W> -->\n"
              "<L><W Type='UiNode' Name='a'><![CDATA[<raw>]]><P Name='AnchorPoint' Value='{0.5,0.5}'/>"
              "<P Name='Zorder' Value='-3'/><P Name='newRenderGroup' Value='1'/><?pi x?>text</W></L>");
    seeds.add("nested", "<a><b><c><d><e><f><W Type=\"UiNode\"/></f></e></d></c></b></a>");
    seeds.add("broken", "<Layout><Window Type=\"UiNode\"></Layout");
    seeds.add("empty", "");
}
