# NLE: runs a KLayout extraction deck on a layout and writes the extracted netlist as SPICE to
# OUTPUT.ext, one .SUBCKT per cell, nets under their label names. The status is 0 when the
# netlist was written, 2 when it could not be (a missing layout or deck, a deck that fails).
# OUTPUT.l2n beside it keeps the extraction with its shapes, for the viewer's netlist browser.
# A deck that also compares with a schematic (a kit's LVS deck) only extracts here, unless lvs
# is to run the same deck on a schematic already at hand: then its comparison is kept for lvs.
require_relative "comparison"
require_relative "reuse"
require_relative "lvspage"
require_relative "sha256"

Korax.adapter("NLE") do
  rules, layout_name, output_name = Korax.words
  names = Korax.nle_names($decks, *Korax.words)
  layout, deck, layout_file, target, shapes, log, kept = names.to_a
  results = Korax::Results.new("NLE", names.outputs)
  deck = Korax.require_inputs($decks, rules, layout, deck, layout_file)
  # Of the layout as the deck reads it, before it runs; the kept run is bound to the same digest.
  layout_digest = Korax::Sha256.file(layout)
  made_from = Korax.made_from(layout, layout_digest)

  Korax.say "NLE: rules #{rules} (#{Korax.shown(deck)}) on layout #{layout_name} (#{Korax.shown(layout)})"
  for_lvs = Korax::Reuse.plan(deck, layout, layout_name, output_name, target, results, layout_digest)
  Korax.log_to(results, log)
  $input = layout
  Korax.default_threads
  # The extraction's shapes, as the engine has them.
  write_shapes = ->(engine) { engine.lvs_data.write_l2n(results.for_klayout(shapes)) }
  # The netlist written; returns the lines that list the circuits.
  write_netlist = lambda do |netlist|
    if netlist.nil? || netlist.each_circuit.count == 0
      Korax.stop("the rule deck #{Korax.shown(deck)} extracts nothing (it connects no layers and makes no devices)")
    end
    Korax.write_spice(netlist, results, target,
                      "extracted by NLE from #{File.basename(layout)} with #{rules}\n#{made_from}")
    netlist.each_circuit_top_down.map do |circuit|
      devices = circuit.each_device.count
      nets = circuit.each_net.count
      "  circuit #{circuit.name}: #{devices} #{devices == 1 ? "device" : "devices"}, #{nets} #{nets == 1 ? "net" : "nets"}"
    end
  end
  lvs = if for_lvs
          for_lvs.engine("NLE: #{deck}", log, write_shapes)
        else
          Korax.lvs_engine("NLE: #{deck}", extract_only: true)
        end
  Korax.open_layout(lvs, layout, layout_name)
  Korax.give_kit_globals(results, lvs, Dir.pwd)
  $report ||= results.temporary(File.join(Dir.pwd, "#{output_name}.lvsdb"))
  # By hand a kit's deck compares as well, so the line is one only where NLE compares with the
  # schematic that lvs will take; extracting alone has no counterpart by hand.
  if for_lvs
    Korax.by_hand("input" => Korax.shown(layout), "schematic" => Korax.shown(for_lvs.schematic),
                  "report" => Korax.shown(Korax.output_path(Dir.pwd, "#{output_name}.lvsdb")),
                  "topcell" => $topcell, "thr" => $thr)
  end
  Korax.session.log.line "NLE: extraction only; a comparison in the deck (schematic, align, compare) is left out" unless for_lvs
  Korax.start_clock
  for_lvs ? for_lvs.run_deck(lvs) : Korax.run_deck(lvs, deck)
  Korax.stop_at_deck_end("before it extracted anything") if Korax.deck_end && !lvs.korax_extracting
  for_lvs&.report(lvs)
  extracted = for_lvs&.extraction(lvs)
  unless extracted
    extracted = lvs.extracted_netlist
    write_shapes.call(lvs)
  end
  circuits = write_netlist.call(extracted)
  # netgen's comparison for the kept run, of the extraction just written, while the engine ends.
  for_lvs&.start_netgen
  lvs._finish
  compared = for_lvs&.keep(kept)
  [target, shapes].each do |result|
    results.commit(result) or Korax.stop("cannot write #{Korax.shown(result)}: the write did not reach the disk")
  end
  Korax.keep_log
  results.discard

  circuits.each { |line| Korax.say line }
  Korax.say "NLE: netlist written to #{Korax.shown(target)}"
  Korax.say "NLE: compared with the schematic as well; lvs shows the verdict of this run" if compared
end
