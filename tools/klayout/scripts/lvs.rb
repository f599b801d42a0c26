# lvs: compares the schematic (the netlist that korax1 wrapped as subcircuit SS) with the
# extraction of the layout that the run file names, and prints the verdict: each circuit, net and
# device with its partner or without one. The comparison is built in, or a kit's LVS deck that
# extracts and compares in one script. Status 0 on a match, 1 on a mismatch, 2 when the
# comparison could not run.
require_relative "comparison"
require_relative "reuse"
require_relative "lvspage"
require_relative "sha256"

module Korax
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

  def self.gather(control_file, schematic_name, run_file)
    names = lvs_names(control_file, schematic_name, run_file)
    control_path, run, extraction_name, extraction, layout_name, layout_file, layout, lvsdb = names.to_a
    results = Results.new("lvs", lvs_outputs(names, schematic_name))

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
    job = Run.new(control, schematic, run, extraction, layout, layout_name, lvsdb, results, copy)
    netgen_inputs(job) if control.netgen
    job
  end

  # netgen's comparison, its report in the log; nil when control.lvs asks for none.
  def self.second_comparison(job, layout_top, schematic_top)
    return nil unless job.netgen
    result = netgen_comparison(job, layout_top, schematic_top, kept: Reuse.kept_parts).result
    session.log.write(result.report)
    result
  rescue Netgen::Failed => e
    stop("the second comparison, by netgen, did not run: #{e.message}")
  end

  # The built-in comparison of the extraction with the schematic, its verdict shown. The results
  # database for the viewer needs the extraction's shapes: NLE leaves them in LAYOUT.l2n beside
  # the extraction, used when it holds the very netlist of the extraction. Returns whether they
  # match, the summary's counts, the two circuits' names and the page's tables and picture.
  def self.compare_extraction(job)
    refuse_stale_extraction(job.extraction)
    log_to(job.results, "#{job.lvsdb}.log")
    job.netgen_extraction = job.extraction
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

  # An extraction that NLE made of a layout that has changed since compares the earlier layout:
  # refused, with the layout named. One that does not say what it was made from, or whose layout
  # is gone, is compared as it is.
  def self.refuse_stale_extraction(extraction)
    name, digest = extraction_made_from(extraction)
    layout = name && find(Dir.pwd, name) or return
    return if Sha256.file(layout) == digest
    stop("#{shown(extraction)} is the extraction of an earlier #{shown(layout)} (the layout has changed " \
         "since); run KORAX3 again")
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
    if job.netgen
      # The kept comparison's extraction, which NLE wrote in the same run.
      job.netgen_extraction = find(Dir.pwd, extraction_from_runfile(job.run))
    end
    kept = Reuse.kept_verdict(job, deck) if !job.netgen || job.netgen_extraction
    return kept if kept
    # Read here first, so that an error in the schematic names the user's file and its line,
    # not the copy that the deck reads (the copy keeps the schematic's lines where they are).
    read_netlist($schematic, shown(job.schematic))
    log_to(job.results, "#{job.lvsdb}.log")
    tops = nil
    extracted = nil
    engine = lvs_engine("lvs: #{deck}", before_compare: lambda { |e|
      extracted = e.extracted_netlist&.dup if job.netgen
      tops = pair_with_schematic(job, deck, e)
    })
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
    if extracted
      # The extraction as NLE would write it, for netgen.
      job.netgen_extraction = write_spice(take_top_pins(extracted, engine.netlist), job.results,
                                          "#{job.lvsdb}.netgen.cir", "extracted by lvs")
    end
    engine._finish
    [matched, Verdict.counts(circuits), *tops, details]
  end

end

Korax.adapter("lvs") do
  job = Korax.gather(*Korax.words)
  matched, counts, layout_top, schematic_top, details =
    job.control.deck ? Korax.compare_with_deck(job) : Korax.compare_extraction(job)
  page = Korax::Pages.page_path(job.lvsdb)
  pages = Korax::Pages.lvs_files(job)
  second = Korax.second_comparison(job, layout_top, schematic_top)
  unless Korax::Reuse.page_restored?
    Korax::Pages.lvs(pages, job, details, matched: matched, summary: counts, tops: [layout_top, schematic_top])
  end
  Korax::Pages.second_comparison(job, matched, second) if second
  Korax.finished("#{Korax.shown(page)} drawn")
  written = job.results.commit(job.lvsdb)
  pages.commit
  log = Korax.keep_log
  job.results.discard

  Korax.verdict_lines(job, matched, counts, [layout_top, schematic_top], second,
                      written: written, log: log && File.size?(log) ? log : nil).each { |line| Korax.say line }
  exit(Korax::Verdict.together(matched, second) ? 0 : 1)
end
