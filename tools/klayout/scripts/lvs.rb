# lvs: compares the schematic (the netlist that korax1 wrapped as subcircuit SS) with the
# extraction of the layout that the run file names, and prints the verdict: each circuit, net and
# device with its partner or without one. The comparison is built in, or a kit's LVS deck that
# extracts and compares in one script. Status 0 on a match, 1 on a mismatch, 2 when the
# comparison could not run.
require "io/console"
load File.join(File.dirname(File.expand_path(__FILE__)), "lvsdeck.rb")
load File.join(File.dirname(File.expand_path(__FILE__)), "reuse.rb")
load File.join(File.dirname(File.expand_path(__FILE__)), "lvspage.rb")
require_relative "schematic"
require_relative "crossref"

module Korax
  # A copy of the schematic that the SPICE reader takes as meant: line 1 is the title and
  # becomes a comment, include files are named by their full host path (found without regard to
  # letter case, beside the schematic), and an .END before the last one (a simulator netlist
  # ends with its own .END, and the wrapping adds .ENDS and .END behind it) is dropped.
  def self.schematic_copy(schematic, path)
    text = lines(schematic)
    check_schematic(schematic, text)
    last_end = text.rindex { |line| line.strip.casecmp?(".end") }
    copy = text.each_with_index.map do |line, index|
      stripped = line.strip
      if index == 0
        "* ".b + line
      elsif stripped.casecmp?(".end") && index != last_end
        "* ".b + line
      elsif (include = spice_include(line)) && include[1].nil?
        # An include by its full host path; a library's section (.lib) the reader passes over.
        found = find(File.dirname(schematic), include[0]) or
          stop("the schematic #{shown(schematic)} includes #{include[0]}, which is not found")
        %(.INCLUDE "#{File.expand_path(found)}").b
      else
        line
      end
    end
    on_disk("a copy of the schematic #{shown(schematic)}") { File.binwrite(path, copy.join("\n") + "\n") }
    path
  end

  def self.read_netlist(path, shown_as)
    netlist = RBA::Netlist.new
    netlist.read(path, RBA::NetlistSpiceReader.new)
    netlist
  rescue StandardError => e
    # The reader runs out of memory on some binary files.
    message = first_line(e) == "std::bad_alloc" ? "it is not a SPICE netlist" : first_line(e).gsub(path, shown_as)
    stop("cannot read #{shown_as}: #{message}")
  end

  # Leaves in the netlist only the circuit and the circuits it holds, so that other cells of the
  # layout, or subcircuits of an included model file that the schematic does not use, are not
  # taken for devices without a partner.
  def self.keep_tree(netlist, top)
    kept = {}
    pending = [top]
    until pending.empty?
      circuit = pending.pop
      next if kept[circuit.name]
      kept[circuit.name] = true
      circuit.each_child { |child| pending << child }
    end
    netlist.each_circuit.reject { |circuit| kept[circuit.name] }.each { |circuit| netlist.remove(circuit) }
  end

  def self.circuit_named(netlist, name)
    netlist.each_circuit.find { |circuit| circuit.name.casecmp?(name) }
  end

  # A device class without regard to letter case, as the comparison pairs them: a kit's deck
  # names its classes in lower case, the SPICE reader gives the schematic's in capitals.
  def self.device_class_named(netlist, name)
    netlist.each_device_class.find { |device_class| device_class.name.casecmp?(name) }
  end

  # Tolerances replace the exact comparison of a device class's parameters. A class given a
  # tolerance for some parameters keeps comparing its other primary parameters, to one part in
  # a million; a class that neither netlist has is left alone.
  def self.apply_tolerances(tolerances, netlists)
    by_class = tolerances.group_by(&:device_class)
    netlists.each do |netlist|
      by_class.each do |class_name, given|
        device_class = device_class_named(netlist, class_name) or next
        given.each do |tolerance|
          device_class.has_parameter?(tolerance.parameter) or
            stop("the device class #{class_name} has no parameter #{tolerance.parameter} (.tol #{tolerance.text})")
        end
        compare = nil
        device_class.parameter_definitions.each do |definition|
          tolerance = given.reverse.find { |t| t.parameter.casecmp?(definition.name) }
          next unless tolerance || definition.is_primary?
          single = if tolerance
                     RBA::EqualDeviceParameters.new(definition.id, tolerance.absolute, tolerance.relative)
                   else
                     RBA::EqualDeviceParameters.new(definition.id, 0.0, 1e-6)
                   end
          compare = compare ? compare + single : single
        end
        device_class.equal_parameters = compare
      end
    end
  end


  # A line for each tolerance of the control file: used (with a kit's deck in place of the
  # deck's own for that class), or not used, since neither netlist has its device class.
  def self.tolerance_lines(tolerances, netlists, over = "")
    tolerances.map do |tolerance|
      if netlists.any? { |netlist| netlist && device_class_named(netlist, tolerance.device_class) }
        "lvs: tolerance #{tolerance.text}#{over}"
      else
        classes = netlists.compact.flat_map do |netlist|
          netlist.each_circuit.flat_map { |circuit| circuit.each_device.map { |device| device.device_class.name } }
        end.uniq
        "lvs: tolerance #{tolerance.text} not used: no device class #{tolerance.device_class} " \
          "(the devices are of #{classes.empty? ? "no class" : classes.join(", ")})"
      end
    end
  end

  # The layout's circuit: the one named as the layout, or the netlist's only top circuit.
  def self.layout_circuit(netlist, layout_name, source)
    found = circuit_named(netlist, File.basename(layout_name.tr("\\", "/")).sub(/\.gds\z/i, ""))
    return found if found
    tops = netlist.each_circuit.select { |circuit| circuit.each_parent.count == 0 }
    tops.size == 1 or stop("#{source} holds no circuit #{layout_name} and no single top circuit")
    tops.first
  end

  # The batch line's schematic is korax1's netlist under the layout's name, but korax1 writes
  # names of up to 8 characters before the dot: for a longer layout's name no such file can be,
  # and control.lvs must name korax1's netlist with .sch.
  def self.out_of_korax1_reach(control, schematic_name)
    return if control.schematic || find(Dir.pwd, schematic_name)
    base = File.basename(schematic_name.tr("\\", "/")).sub(/\..*\z/m, "")
    return if base.size <= 8
    stop("schematic #{schematic_name} cannot exist: korax1 writes netlists under names of up to 8 " \
         "characters, and #{base} is longer; name korax1's netlist in #{shown(control.path)} with a line " \
         ".sch NAME.NET")
  end

  # What lvs compares and where its results go, gathered from the command line, the control
  # file and the run file.
  Run = Struct.new(:control, :schematic, :run, :extraction, :layout, :layout_name, :lvsdb, :results,
                   :copy)

  def self.gather(control_file, schematic_name, run_file)
    names = lvs_names(control_file, schematic_name, run_file)
    control_path, run, extraction_name, extraction, layout_name, layout_file, layout, lvsdb = names.to_a
    results = Results.new("lvs", names.inputs(schematic_name), names.finals)
    Pages.clear_pictures(Pages.page_path(lvsdb))

    control_path or stop("control file #{control_file} not found")
    control = read_control(control_path)
    out_of_korax1_reach(control, schematic_name)
    schematic = lvs_schematic(control, schematic_name)
    schematic or stop(if control.schematic
                        "schematic #{control.schematic} named in #{shown(control_path)} not found"
                      else
                        "schematic #{schematic_name} not found (korax1 puts the netlist of the layout there)"
                      end)
    run or stop("run file #{run_file} not found")
    extraction_name or stop("the run file #{shown(run)} names no extraction (a line .ext LAYOUT.ext)")
    if control.deck
      layout or stop("layout #{layout_file} not found (the run file #{shown(run)} names #{extraction_name})")
    else
      extraction or stop("extraction #{extraction_name} not found (NLE writes it when KORAX3 runs)")
    end
    copy = results.temporary(File.join(File.dirname(lvsdb), "#{File.basename(layout_name.tr("\\", "/"))}.schematic.cir"))
    Run.new(control, schematic, run, extraction, layout, layout_name, lvsdb, results, copy)
  end

  # The built-in comparison of the extraction with the schematic, its verdict shown. The results
  # database for the viewer needs the extraction's shapes: NLE leaves them in LAYOUT.l2n beside
  # the extraction, used when it holds the very netlist of the extraction. Returns whether they
  # match, the summary's counts, the two circuits' names and the page's tables and picture.
  def self.compare_extraction(job)
    log_to(job.results, "#{job.lvsdb}.log")
    extracted = read_netlist(job.extraction, shown(job.extraction))
    database = extraction_database(job, extracted)
    layout_netlist = database ? database.netlist : extracted
    schematic_netlist = read_netlist(schematic_copy(job.schematic, job.copy), shown(job.schematic))
    layout_top = layout_circuit(layout_netlist, job.layout_name, shown(job.extraction))
    schematic_top = circuit_named(schematic_netlist, job.control.subcircuit) or
      stop("the schematic #{shown(job.schematic)} holds no subcircuit #{job.control.subcircuit}")
    keep_tree(layout_netlist, layout_top)
    keep_tree(schematic_netlist, schematic_top)
    apply_tolerances(job.control.tolerances, [layout_netlist, schematic_netlist])
    say "lvs: layout #{layout_top.name} (#{shown(job.extraction)}) against schematic " \
        "#{shown(job.schematic)}, subcircuit #{schematic_top.name}"
    tolerance_lines(job.control.tolerances, [layout_netlist, schematic_netlist]).each { |line| say line }

    comparer = RBA::NetlistComparer.new
    comparer.with_log = true # the reasons of a mismatch, for the verdict
    comparer.same_circuits(layout_top, schematic_top)
    if database
      database.reference = schematic_netlist
      matched = database.compare(comparer)
      cross = database.xref
      written = job.results.for_klayout(job.lvsdb)
      database.write(written)
    else
      cross = RBA::NetlistCrossReference.new
      matched = comparer.compare(layout_netlist, schematic_netlist, cross)
    end
    circuits = database ? database_comparison(database, matched, written: written) : comparison(cross)
    Verdict.screen_lines(circuits, screen_columns).each { |line| say line }
    [matched, Verdict.counts(circuits), layout_top.name, schematic_top.name,
     Pages.lvs_details(job, circuits, database, matched: matched)]
  end

  # NLE's extraction database beside the extraction, when its netlist is the extraction's.
  def self.extraction_database(job, extracted)
    path = find(File.dirname(job.extraction), File.basename(job.extraction).sub(/\.ext\z/i, "") + ".l2n") or return nil
    database = RBA::LayoutVsSchematic.new
    database.read_l2n(path)
    database.netlist && same_netlist?(database.netlist, extracted) ? database : nil
  rescue StandardError
    nil
  end

  def self.same_netlist?(first, second)
    comparer = RBA::NetlistComparer.new
    comparer.compare(first.dup, second.dup)
  end

  # Pairs the layout's top circuit with the schematic's subcircuit in a deck's engine, and leaves
  # out what belongs to neither. Returns the two circuits' names.
  def self.pair_with_schematic(job, deck, engine)
    layout_netlist = engine.netlist
    reference = (engine.schematic rescue nil) or
      stop("the LVS deck #{shown(deck)} reads no schematic (it must call schematic($schematic))")
    layout_top = layout_circuit(layout_netlist, job.layout_name, "the extraction of #{shown(job.layout)}")
    schematic_top = circuit_named(reference, job.control.subcircuit) or
      stop("the schematic #{shown(job.schematic)} holds no subcircuit #{job.control.subcircuit}")
    keep_tree(layout_netlist, layout_top)
    keep_tree(reference, schematic_top)
    apply_tolerances(job.control.tolerances, [layout_netlist, reference])
    engine.same_circuits(layout_top.name, schematic_top.name)
    [layout_top.name, schematic_top.name]
  end

  # A kit's LVS deck run on the layout: it reads $input, $schematic and $report as under
  # klayout -b -r, and compares. The layout's top circuit and the schematic's subcircuit are
  # paired (and everything else left out) before it aligns or compares. Returns what
  # compare_extraction returns, from the deck's result.
  def self.compare_with_deck(job)
    deck = find_deck($decks, job.control.deck)
    $input = job.layout
    $schematic = schematic_copy(job.schematic, job.copy)
    $report = job.results.for_klayout(job.lvsdb)
    default_threads
    say deck_comparison_line(job, deck)
    kept = Reuse.kept_verdict(job, deck)
    return kept if kept
    # Read here first, so that an error in the schematic names the user's file and its line,
    # not the copy that the deck reads (the copy keeps the schematic's lines where they are).
    read_netlist($schematic, shown(job.schematic))
    log_to(job.results, "#{job.lvsdb}.log")
    tops = nil
    engine = lvs_engine("lvs: #{deck}", before_compare: ->(e) { tops = pair_with_schematic(job, deck, e) })
    open_layout(engine, job.layout, job.layout_name)
    give_kit_globals(job.results, engine, File.dirname(job.lvsdb))
    by_hand("input" => shown(job.layout), "schematic" => shown(job.schematic), "report" => shown(job.lvsdb),
            "topcell" => $topcell, "thr" => $thr)
    start_clock
    run_deck(engine, deck)
    matched = engine.korax_compared
    stop_at_deck_end("before it compared") if matched.nil? && deck_end
    matched.nil? and stop("the LVS deck #{shown(deck)} compares nothing (it must end in compare)")
    engine.lvs_data.write($report) unless engine.korax_reported
    circuits = database_comparison(engine.lvs_data, matched, written: engine.korax_reported ? nil : $report,
                                              results: job.results, beside: job.lvsdb)
    deck_verdict(job, [engine.netlist, engine.schematic], circuits).each { |line| say line }
    details = Pages.lvs_details(job, circuits, engine.lvs_data, matched: matched)
    engine._finish
    [matched, Verdict.counts(circuits), *tops, details]
  end

  def self.deck_comparison_line(job, deck)
    "lvs: layout #{shown(job.layout)} against schematic #{shown(job.schematic)}, subcircuit " \
      "#{job.control.subcircuit}, with the LVS deck #{shown(deck)}"
  end

  # The lines that end lvs's verdict: the summary, where to see the results, and the log on a
  # mismatch, when there is one.
  def self.lvs_closing_lines(job, matched, counts, tops, written:, log:)
    lines = ["lvs: #{Verdict.summary(matched, *tops, counts)}"]
    if written
      lines << "lvs: to see it over the layout: " \
               "#{viewer_line(shown(job.layout || "#{job.layout_name}.gds"), "-mn", shown(job.lvsdb))}  (the netlist browser)"
    end
    lines << "lvs: the page for a browser: #{shown(Pages.page_path(job.lvsdb))}"
    lines << "lvs: KLayout's log: #{shown(log)}" if log && !matched
    lines
  end

  # The lines of the tolerances that a deck's comparison of the two netlists used, and of its
  # verdict, for the screen.
  def self.deck_verdict(job, netlists, circuits)
    tolerance_lines(job.control.tolerances, netlists, ", in place of the deck's own for the class") +
      Verdict.screen_lines(circuits, screen_columns)
  end
end

# NLE loads this file for the comparison's functions; the adapter runs only as KLayout's script.
return unless $0 == __FILE__

Korax.adapter("lvs") do
  job = Korax.gather(*Korax.words)
  matched, counts, layout_top, schematic_top, details =
    job.control.deck ? Korax.compare_with_deck(job) : Korax.compare_extraction(job)
  page = Korax::Pages.page_path(job.lvsdb)
  pages = Korax::Pages.lvs_files(job)
  unless Korax::Reuse.page_restored?
    Korax::Pages.lvs(pages, job, details, matched: matched, summary: counts, tops: [layout_top, schematic_top])
  end
  Korax.finished("#{Korax.shown(page)} drawn")
  written = job.results.commit(job.lvsdb)
  pages.commit
  log = Korax.keep_log
  job.results.discard

  Korax.lvs_closing_lines(job, matched, counts, [layout_top, schematic_top], written: written,
                          log: log && File.size?(log) ? log : nil).each { |line| Korax.say line }
  exit(matched ? 0 : 1)
end
