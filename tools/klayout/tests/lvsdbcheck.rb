# Loads an LVS results database as the netlist browser does and says what it holds: the
# layout's top cell, whether the nets have shapes, the schematic circuit and how many nets match.
# Run: klayout -b -r lvsdbcheck.rb -rd lvsdb=FILE
database = RBA::LayoutVsSchematic.new
database.read($lvsdb)
top = database.netlist.each_circuit_top_down.first
net = top.each_net.find { |n| n.name == "IN" }
shapes = database.internal_layout.cell_by_name(top.name) && net &&
         database.layer_names.any? { |name| !database.shapes_of_net(net, database.layer_by_name(name)).is_empty? }
pairs = []
database.xref.each_circuit_pair { |pair| pairs << pair }
nets = 0
matched = 0
database.xref.each_net_pair(pairs.first) do |pair|
  nets += 1
  matched += 1 if pair.status == RBA::NetlistCrossReference::Match
end
puts "layout #{top.name} #{shapes ? "with" : "without"} shapes, compared with #{pairs.first.second.name}: #{matched} of #{nets} nets match"
