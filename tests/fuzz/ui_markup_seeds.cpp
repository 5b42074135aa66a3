// Seeds of the markup target: a chat line, nesting, self-closing tags, breaks, escapes, and
// near-misses (unclosed tags, a bad closer, a tag too deep).
#include <string>

#include "FuzzSeeds.h"

ZV_FUZZ_SEEDS(ui_markup) {
    seeds.add("chat", "<f color='#FF8000'>Ann</f>: hi <a href='item:12'><u>sword</u></a><br>");
    seeds.add("nested", "<u><f size='30' c=\"1\">big</f>rest</u>tail");
    seeds.add("self-closing", "pre<i c='3'/>post<s name='fx.zsprite' anim='run' width='20' height='20'/>");
    seeds.add("breaks", "a<br>b<br/><c><b width='2' color='#FF00FF00'>x</b></c><d height='1.5'/>");
    seeds.add("escapes", "<a>x\\</b>y</a><f c='a\\'b' d=\"q\\\"r\">z</f>");
    seeds.add("blanks", "<f \t c \t= \t'1'  size='2'>x</ >");
    seeds.add("unclosed", "<a><a><a><a><a><a><a><a>tail<b>y</b>");
    seeds.add("bad-closer", "<a>x</a y>z<h1>q</h1>< p");
    std::string deep;
    for (int i = 0; i < 260; ++i) deep += "<a>";
    deep += "x";
    for (int i = 0; i < 260; ++i) deep += "</a>";
    seeds.add("deep", deep);
}
