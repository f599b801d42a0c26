# NLE: runs a KLayout extraction deck on a layout and writes the extracted netlist as SPICE, one
# .SUBCKT per cell, nets under their label names. The status is 0 when the netlist was written,
# 2 when it could not be (a missing layout or deck, a deck that fails).
load File.join(File.dirname(File.expand_path(__FILE__)), "common.rb")

Korax.adapter("NLE") do
  rules = Korax.arg(1)
  layout_name = Korax.arg(2)
  netlist_name = Korax.with_extension(Korax.arg(3), ".net")

  layout, deck, target = Korax.deck_run($decks, rules, layout_name, netlist_name)

  $input = layout
  lvs = LVS::LVSEngine.new
  lvs._start("NLE: #{deck}")
  Korax.open_layout(lvs, layout)
  Korax.run_deck(lvs, deck)
  netlist = begin
    lvs.netlist
  rescue StandardError => e
    Korax.stop("the extraction with #{Korax.shown(deck)} failed: #{e.message.to_s.lines.first.to_s.strip}")
  end
  if netlist.nil? || netlist.each_circuit.count == 0
    Korax.stop("the rule deck #{Korax.shown(deck)} extracts nothing (it connects no layers and makes no devices)")
  end

  puts "NLE: rules #{rules} (#{Korax.shown(deck)}) on layout #{layout_name} (#{Korax.shown(layout)})"
  writer = RBA::NetlistSpiceWriter.new
  writer.use_net_names = true
  writer.with_comments = false
  netlist.write(target, writer, "extracted by NLE from #{File.basename(layout)} with #{rules}")

  netlist.each_circuit_top_down do |circuit|
    devices = circuit.each_device.count
    nets = circuit.each_net.count
    puts "  circuit #{circuit.name}: #{devices} #{devices == 1 ? "device" : "devices"}, #{nets} #{nets == 1 ? "net" : "nets"}"
  end
  puts "NLE: netlist written to #{Korax.shown(target)}"
  lvs._finish
end
