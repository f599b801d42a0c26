# A metal test chip for kit-shaped DRC decks (tests/kit/metal): a ring and planes that pass
# every rule, a cluster of 179 metal1 lines too narrow near the middle (the 85 short ones too
# small as well, so that two rules find errors in the same places), two vias too narrow (two
# errors each) and five pairs of metal2 lines too close.
# Run: klayout -b -r metaltest.rb -rd out=FILE.gds
layout = RBA::Layout.new
layout.dbu = 0.001
top = layout.create_cell("METALTEST")
metal1, via1, metal2, _via2, metal3 = [[34, 0], [35, 0], [36, 0], [38, 0], [42, 0]].map { |l, d| top.shapes(layout.layer(l, d)) }
box = lambda do |shapes, left, bottom, right, top_edge|
  shapes.insert(RBA::DBox.new(left, bottom, right, top_edge).to_itype(layout.dbu))
end
[[0, 0, 600, 5], [0, 595, 600, 600], [0, 0, 5, 600], [595, 0, 600, 600]].each { |edges| box[metal1, *edges] }
box[metal2, 20, 20, 280, 280]
box[metal3, 320, 320, 580, 580]
179.times do |i|
  x = 300 + (i % 20) * 0.5
  y = 300 + (i / 20) * 2.5
  box[metal1, x, y, x + 0.2, y + (i.odd? || i >= 170 ? 2.0 : 0.5)]
end
[100, 110].each do |x|
  [metal1, metal2].each { |metal| box[metal, x - 1, 499, x + 1, 501] }
  box[via1, x - 0.1, 499.9, x + 0.1, 500.1]
end
5.times do |i|
  box[metal2, 450 + i * 5, 100, 451 + i * 5, 110]
  box[metal2, 451.2 + i * 5, 100, 452.2 + i * 5, 110]
end
layout.write($out)
