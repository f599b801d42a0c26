# DRCAA: runs a KLayout DRC deck on a layout, writes the error report for the viewer and prints
# each rule's count and the total. Violations are results: the status is 0 whenever the check
# ran, 2 when it could not (a missing layout or deck, a deck that fails, a deck that checked no
# rule: a check of nothing passes nothing).
require_relative "common"
require_relative "drcpage"

module Korax
  # Each rule's line on the screen as the deck writes its result. A rule is any output of a
  # check, one that finds nothing included.
  module RuleProgress
    def output(*args)
      result = super
      Korax.session.rules_checked += 1
      Korax.finished("#{args.first.is_a?(String) ? args.first : "output"} checked")
      result
    end
  end

  # Stops a run whose deck checked no rule, naming what it may lack: the globals it reads that
  # were not given, or else switches that leave every rule out.
  def self.stop_unless_checked(deck)
    return if session.rules_checked > 0
    unset = unset_globals
    missing = unset.empty? ? nil : "; it reads these globals, which were not given: #{unset.join(", ")}"
    stop_at_deck_end("before it checked any rule#{missing}") if deck_end
    stop("the rule deck #{shown(deck)} checked no rule" +
         (missing || ": none of its checks reached an output; its switches may leave out every rule"))
  end
end

Korax.adapter("DRCAA") do
  rules, layout_name = Korax.words
  names = Korax.drcaa_names($decks, *Korax.words)
  layout, deck, layout_file, report, log, page = names.to_a
  results = Korax::Results.new("DRCAA", names.outputs)
  deck = Korax.require_inputs($decks, rules, layout, deck, layout_file)

  Korax.say "DRCAA: rules #{rules} (#{Korax.shown(deck)}) on layout #{layout_name} (#{Korax.shown(layout)})"
  Korax.log_to(results, log)
  # A deck written for klayout -b -r opens its source and report from these itself.
  $input = layout
  $report = results.for_klayout(report)
  Korax.default_threads
  DRC::DRCLayer.prepend(Korax::RuleProgress)
  drc = DRC::DRCEngine.new
  drc._start("DRC: #{deck}")
  # A deck that opens the layout's cell itself (several top cells, none named) opens its report too.
  source = Korax.open_layout(drc, layout, layout_name)
  drc.report("#{rules} on #{layout_name}", $report) if source
  # Copied before the deck runs, which may add to the layout that it checks.
  drawn = source && Korax::Pages.copy(source.layout)
  Korax.by_hand("input" => Korax.shown(layout), "report" => Korax.shown(report), "topcell" => $topcell,
                "thr" => $thr)
  Korax.start_clock
  Korax.run_deck(drc, deck)
  Korax.stop_unless_checked(deck)
  drc._finish

  results.written?(report) or
    Korax.stop("the rule deck #{Korax.shown(deck)} wrote no report to #{Korax.shown(report)}")
  database = RBA::ReportDatabase.new("")
  database.load($report)
  pages = Korax::Pages::Files.new(results, page)
  Korax::Pages.drc(pages, database, rules: rules, deck: deck, layout: layout, layout_name: layout_name,
                   report: report, read: drawn)
  Korax.finished("#{Korax.shown(page)} drawn")
  categories = []
  database.each_category { |category| categories << category }

  # Rule names padded by the columns they take on the screen, so that the counts line up whatever
  # script the names are written in.
  width = ([8] + categories.map { |c| Korax::Verdict.columns(c.name) }).max
  total = 0
  categories.each do |category|
    total += category.num_items
    Korax.say "  #{Korax::Verdict.pad(category.name, width)} #{format("%6d", category.num_items)}  " \
              "#{Korax::Verdict.shown(category.description)}"
  end
  results.commit(report)
  pages.commit
  Korax.keep_log
  errors = total == 1 ? "1 error" : "#{total} errors"
  Korax.say "DRCAA: #{errors} in total, written to #{Korax.shown(report)}"
  Korax.say "DRCAA: to see them: #{Korax.viewer_line(Korax.shown(layout), "-m", Korax.shown(report))}" if total > 0
  Korax.say "DRCAA: the page for a browser: #{Korax.shown(page)}"
end
