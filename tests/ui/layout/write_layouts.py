#!/usr/bin/env python3
"""Writes the layout files of the layout tests into a folder, with xml.etree.

usage: write_layouts.py <folder>

Each layout is built as an element tree and serialized by ElementTree, which escapes what
attribute values need (&amp; &lt; &quot; &#10;) and, for the us-ascii files, writes every
other character as a character reference. What ElementTree cannot write (a byte-order mark, a
DOCTYPE, CDATA sections, a second top-level element, a cut-off file) is put around or into its
output afterwards.
"""
import os
import sys
import xml.etree.ElementTree as ET


def window(parent, type_, name, tag="Window", **attrs):
    attributes = {}
    if type_ is not None:
        attributes["Type"] = type_
    if name is not None:
        attributes["Name"] = name
    attributes.update(attrs)
    return ET.SubElement(parent, tag, attributes)


def prop(parent, name, value, tag="Property"):
    return ET.SubElement(parent, tag, {"Name": name, "Value": value})


def text_of(root, encoding="utf-8", declaration=True):
    return ET.tostring(root, encoding=encoding, xml_declaration=declaration)


def first_letter():
    root = ET.Element("Layout")
    a = window(root, "UiNode", "a", tag="Widget")
    prop(a, "Position", "{1, 2}", tag="Panel")
    window(a, "UiNode", "lower", tag="widget")
    prop(a, "Visible", "false", tag="panel")
    window(a, "UiNode", "b", tag="W")
    other = ET.SubElement(a, "Group")
    window(other, "UiNode", "in_group")
    prop(other, "ScaleX", "5")
    # What lies inside a property element is not walked.
    p = prop(a, "ScaleY", "2", tag="P")
    window(p, "UiNode", "in_property")
    return text_of(root)


def duplicates():
    root = ET.Element("Layout")
    a = window(root, "UiNode", "a")
    first = window(a, "UiNode", "dup")
    prop(first, "Zorder", "1")
    window(first, "UiNode", "x")
    second = window(a, "UiNode", "dup")
    prop(second, "Zorder", "2")
    window(second, "UiNode", "y")
    window(a, "UiNode", "a")  # the root's own name, taken too
    return text_of(root)


def unknown_types():
    root = ET.Element("Layout")
    a = window(root, "UiNode", "a")
    window(window(a, "UiButton", "unknown"), "UiNode", "under_unknown")
    window(a, None, "no_type")
    window(window(a, "UiControlSlider", "slider"), "UiNode", "under_slider")
    window(a, "UiTableView", "display_name")
    window(a, "uinode", "lower_case_type")  # type names hash case-folded: this is "UiNode"
    window(a, "UiNode", None)  # no name: registered under the empty name
    window(a, "UiNode", "")  # the empty name again: taken
    return text_of(root)


def root_property():
    root = ET.Element("Layout")
    prop(root, "Visible", "false")
    a = window(root, "UiNode", "a")
    prop(a, "Zorder", "4")
    return text_of(root)


def two_roots():
    root = ET.Element("Layout")
    first = window(root, "UiNode", "first")
    window(first, "UiNode", "first_child")
    window(root, "UiNode", "second")
    return text_of(root)


def property_after_child():
    root = ET.Element("Layout")
    a = window(root, "UiNode", "a")
    prop(a, "Position", "{3, 4}")
    b = window(a, "UiNode", "b")
    prop(b, "Visible", "false")
    prop(a, "Visible", "false")
    window(a, "UiNode", "c")
    prop(a, "Position", "{5, 6}")
    return text_of(root)


def markup():
    root = ET.Element("Layout")
    root.append(ET.Comment(' <Window Type="UiNode" Name="in_comment"/> '))
    a = window(root, "UiNode", "a & <b> \"c\"")
    prop(a, "Position", "{7.5, 8}")
    a.append(ET.PI("tool", 'Window Type="UiNode" Name="in_pi"'))
    a.append(ET.Comment(" a comment "))
    window(a, "UiNode", "caf\u00e9 \u00fc\u4e2d")  # character references in the us-ascii file
    window(a, "UiNode", "two\nlines\ttab")
    holder = window(a, "UiNode", "holder")
    holder.text = "CDATA_HERE"
    text = text_of(root, encoding="us-ascii")
    text = text.replace(b"CDATA_HERE", b'<![CDATA[<Window Type="UiNode" Name="in_cdata"/> & ]]>')
    declaration_end = text.index(b"?>") + 2
    doctype = b'\n<!DOCTYPE Layout [\n  <!ELEMENT Layout ANY>\n  <!ENTITY unused "<Window/>">\n]>'
    return b"\xef\xbb\xbf" + text[:declaration_end] + doctype + text[declaration_end:]


def root_named_widget():
    root = ET.Element("Widget", {"Type": "UiNode", "Name": "root_element"})
    prop(root, "Visible", "false")
    window(root, "UiNode", "inside")
    later = ET.Element("Window", {"Type": "UiNode", "Name": "later"})
    return text_of(root) + b"\n" + text_of(later, declaration=False)


def tab():
    root = ET.Element("Layout")
    a = window(root, "UiNode", "a")
    tabs = window(a, "UiTab", "tabs")
    page = window(tabs, "UiNode", "page")
    window(page, "UiNode", "page_child")
    return text_of(root)


def scroll():
    # No "CellNum": the list has no cells, whatever a list does with its count.
    root = ET.Element("Layout")
    a = window(root, "UiNode", "a")
    lst = window(a, "UiControlScrollView", "list")
    row = window(lst, "UiNode", "row")
    window(row, "UiNode", "row_child")
    return text_of(root)


def layout_type():
    root = ET.Element("Layout")
    a = window(root, "UiNode", "a")
    prop(a, "Position", "{9, 10}")
    return text_of(root)


def controls():
    # One window of each kind the control sets configure; images name sheets ("sheet:frame")
    # and files.
    root = ET.Element("Layout")
    panel = window(root, "UiControl", "panel")
    prop(panel, "ContentSize", "{300, 200}")
    prop(panel, "TouchEnabled", "true")
    prop(panel, "Enabled", "false")
    prop(panel, "Color", "FF336699")
    prop(panel, "TouchPriority", "9")
    ok = window(panel, "UiControlButton", "ok")
    prop(ok, "EnabledScale9", "true")
    prop(ok, "ContentSize", "{120, 40}")
    prop(ok, "StateNormalTitle", "OK")
    prop(ok, "HorizontalMargin", "12")
    prop(ok, "StateNormalBackgroundSprite", "ui.zsprite:btn")
    prop(ok, "StateHighlightedBackgroundSprite", "ui.zsprite:btn_down")
    prop(ok, "ZoomOnTouchDown", "false")
    icon = window(panel, "UiSpriteUI", "icon")
    prop(icon, "Image", "ui.zsprite:icon")
    prop(icon, "FlipX", "true")
    prop(icon, "Opacity", "128")
    frame = window(panel, "UiScale9SpriteUI", "frame")
    prop(frame, "Image", "frame.png")
    prop(frame, "CapInsets", "{{4, 4},{8, 8}}")
    prop(frame, "ContentSize", "{64, 32}")
    return text_of(root)


def malformed():
    # Cut before the root element's end tag.
    root = ET.Element("Layout")
    window(window(root, "UiNode", "a"), "UiNode", "b")
    text = text_of(root)
    return text[: text.rindex(b"</Layout>")]


def nested(levels, inner_property=False):
    # The root element is level 1; windows fill levels 2 to `levels`, the last one empty
    # unless it holds a property element (one level further down).
    root = ET.Element("Layout")
    parent = root
    for level in range(2, levels + 1):
        parent = window(parent, "UiNode", "n%d" % level)
    if inner_property:
        prop(parent, "Zorder", "1")
    return text_of(root)


LAYOUTS = {
    "first_letter.xml": first_letter,
    "duplicates.xml": duplicates,
    "unknown_types.xml": unknown_types,
    "root_property.xml": root_property,
    "two_roots.xml": two_roots,
    "property_after_child.xml": property_after_child,
    "markup.xml": markup,
    "root_named_widget.xml": root_named_widget,
    "tab.xml": tab,
    "scroll.xml": scroll,
    "layout_type.xml": layout_type,
    "controls.xml": controls,
    "malformed.xml": malformed,
    "no_element.xml": lambda: text_of(ET.Comment(" nothing here ")),
    "deep_256.xml": lambda: nested(256),
    "deep_257.xml": lambda: nested(257),
    "deep_257_open.xml": lambda: nested(257, inner_property=True),
}


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, make in LAYOUTS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(make())
    return 0


if __name__ == "__main__":
    sys.exit(main())
