# Writes a copy of a layout as kits' cells come: its top cell renamed (top=NAME), and a second
# top cell beside it (extra=NAME: a leftover or test structure with a shape of its own).
# Run: klayout -b -r cells.rb -rd src=IN.gds -rd dst=OUT.gds [-rd top=NAME] [-rd extra=NAME]
layout = RBA::Layout.new
layout.read($src)
layout.rename_cell(layout.top_cell.cell_index, $top) if $top
if $extra
  extra = layout.create_cell($extra)
  extra.shapes(layout.layer(4, 0)).insert(RBA::Box.new(0, 0, 100, 100))
end
layout.write($dst)
