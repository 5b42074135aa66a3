// Seeds of the particle template target: a template with every kind of element, its variants
// with a byte-order mark, another root and character data, and near-misses (an unclosed
// element, a deep nesting, an attribute with a quoted "/>").
#include <string>

#include "FuzzSeeds.h"

ZV_FUZZ_SEEDS(particle_template) {
    const std::string full =
        "<?xml version=\"1.0\"?>\n"
        "<ParticleSystem is_cycle=\"false\">\n"
        "  <cycle_total_time>2.00</cycle_total_time>\n"
        "  <Technique>\n"
        "    <name>spark</name><particle_quota>20</particle_quota>\n"
        "    <render type=\"Billboard\"><texture_name>spark.png</texture_name></render>\n"
        "    <Emitter type=\"Box\"><name>e1</name><size>10 20 30</size><live_time>random:0.5,1.5</live_time>\n"
        "      <dyn type=\"velocity\" dyn_type=\"curve_linear\"><points>0 10</points><points>1 50</points></dyn>\n"
        "    </Emitter>\n"
        "    <Affector type=\"Colour\"><name>c</name><time_colour>0 1 0 0 1</time_colour></Affector>\n"
        "  </Technique>\n"
        "</ParticleSystem>\n";
    seeds.add("full", full);
    seeds.add("bom", "\xEF\xBB\xBF" + full);
    seeds.add("other-root", "<Effect><!-- c --><scale_time>0.5</scale_time><![CDATA[x<y]]></Effect>");
    seeds.add("unclosed", "<ParticleSystem><Technique><name>a</name></ParticleSystem");
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<e a=\"/>\">";
    seeds.add("deep", deep);
    seeds.add("entities", "<r a='&lt;&amp;&#65;'>&quot;&apos;&#x42;</r>");
}
