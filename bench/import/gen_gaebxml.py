#!/usr/bin/env python3
"""Writes a synthetic GAEB DA XML tender (X83, version 3.3) of about SIZE megabytes.

    bench/import/gen_gaebxml.py SIZE_MB OUT

Categories on two levels, items with quantity, unit, outline and detail texts in indented
XHTML-like paragraphs and spans, a remark now and then; UTF-8, the words of the GAEB 90 generator.
"""
import argparse
import random
from xml.sax.saxutils import escape

from gen_gaeb90 import words


def main():
    p = argparse.ArgumentParser()
    p.add_argument("size_mb", type=float)
    p.add_argument("out")
    args = p.parse_args()
    rnd = random.Random(83)
    target = int(args.size_mb * 1024 * 1024)
    parts = []
    size = 0

    def add(text):
        nonlocal size
        data = text.encode("utf-8")
        parts.append(data)
        size += len(data)

    def paragraphs(count, indent):
        pad = " " * indent
        out = []
        for _ in range(count):
            out.append(pad + "<p style=\"text-align:left;margin-top:0pt;margin-bottom:0pt;\">\n"
                       + pad + " <span style=\"font-family:Arial;font-size:10pt;\">"
                       + escape(words(rnd, 70)) + "</span>\n" + pad + "</p>\n")
        return "".join(out)

    add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<GAEB xmlns=\"http://www.gaeb.de/GAEB_DA_XML/DA83/3.3\">\n"
        " <GAEBInfo><Version>3.3</Version></GAEBInfo>\n"
        " <PrjInfo><NamePrj>BENCH</NamePrj><LblPrj>LV Benchmark</LblPrj></PrjInfo>\n"
        " <Award>\n  <DP>83</DP>\n  <BoQ>\n   <BoQInfo>\n    <LblBoQ>Benchmark</LblBoQ>\n"
        "    <BoQBkdn><Type>BoQLevel</Type><Length>2</Length></BoQBkdn>\n"
        "    <BoQBkdn><Type>BoQLevel</Type><Length>2</Length></BoQBkdn>\n"
        "    <BoQBkdn><Type>Item</Type><Length>4</Length></BoQBkdn>\n"
        "   </BoQInfo>\n   <BoQBody>\n")
    outer = 0
    while size < target:
        outer += 1
        add("    <BoQCtgy RNoPart=\"%d\">\n     <LblTx><p><span>%s</span></p></LblTx>\n"
            "     <BoQBody>\n" % (outer % 100, escape(words(rnd, 40))))
        for inner in range(1, 10):
            add("      <BoQCtgy RNoPart=\"%d\">\n       <LblTx><p><span>%s</span></p></LblTx>\n"
                "       <BoQBody>\n        <Itemlist>\n" % (inner, escape(words(rnd, 40))))
            for item in range(1, 21):
                if item % 10 == 1:
                    add("         <Remark>\n          <Description><CompleteText><DetailTxt>"
                        "<Text>\n" + paragraphs(2, 12) + "          </Text></DetailTxt>"
                        "</CompleteText></Description>\n         </Remark>\n")
                add("         <Item RNoPart=\"%d\">\n          <Qty>%d.%03d</Qty>\n"
                    "          <QU>m2</QU>\n          <Description>\n           <CompleteText>\n"
                    "            <DetailTxt>\n             <Text>\n%s             </Text>\n"
                    "            </DetailTxt>\n            <OutlineText><OutlTxt><TextOutlTxt>"
                    "<p><span>%s</span></p></TextOutlTxt></OutlTxt></OutlineText>\n"
                    "           </CompleteText>\n          </Description>\n         </Item>\n"
                    % (item * 10, rnd.randint(1, 9999), rnd.randint(0, 999),
                       paragraphs(5, 14), escape(words(rnd, 50))))
            add("        </Itemlist>\n       </BoQBody>\n      </BoQCtgy>\n")
        add("     </BoQBody>\n    </BoQCtgy>\n")
    add("   </BoQBody>\n  </BoQ>\n </Award>\n</GAEB>\n")
    with open(args.out, "wb") as f:
        f.write(b"".join(parts))


if __name__ == "__main__":
    main()
