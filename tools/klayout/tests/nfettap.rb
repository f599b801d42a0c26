# A cell in the shape of a kit's nfet sample (kit/nfet): one nfet_03v3 of W 0.36 um, L 0.28 um,
# its source, drain and gate contacted and labelled S, D and G, and beside it a tap of p+
# active to the substrate, labelled B.
# Run: klayout -b -r nfettap.rb -rd out=FILE.gds
layout = RBA::Layout.new
layout.dbu = 0.001
top = layout.create_cell("NFET")
box = lambda do |(layer, datatype), left, bottom, right, top_edge|
  top.shapes(layout.layer(layer, datatype)).insert(RBA::DBox.new(left, bottom, right, top_edge))
end
contact = lambda do |x, y, name|
  box[[33, 0], x - 0.11, y - 0.11, x + 0.11, y + 0.11]
  box[[34, 0], x - 0.16, y - 0.16, x + 0.16, y + 0.16]
  top.shapes(layout.layer(34, 10)).insert(RBA::DText.new(name, RBA::DTrans.new(RBA::DVector.new(x, y))))
end
box[[22, 0], 0, 0, 1.3, 0.36]
box[[30, 0], 0.51, -0.3, 0.79, 0.66]
box[[30, 0], 0.4, -0.9, 0.9, -0.3]
contact[0.2, 0.18, "S"]
contact[1.1, 0.18, "D"]
contact[0.65, -0.6, "G"]
box[[22, 0], 1.8, -0.1, 2.3, 0.46]
box[[31, 0], 1.7, -0.2, 2.4, 0.56]
contact[2.05, 0.18, "B"]
layout.write($out)
