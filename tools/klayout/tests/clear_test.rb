# clear.rb under plain Ruby, as the POSIX starter runs it after a run that ended before the
# adapter's script began: in a project folder with an earlier run's results, it removes the
# results that the adapter's words name (in any letter case, DOS separators too, a page with its
# pictures) and never an input, nor a folder of the page's name that holds the user's files.
# Run: ruby clear_test.rb
require "minitest/autorun"
require "fileutils"
require "tmpdir"

class ClearTest < Minitest::Test
  SCRIPTS = File.expand_path("../scripts", __dir__)
  DECKS = File.expand_path("../decks", __dir__)
  RUN_FILE = "* run file\r\n.ext 711XX.ext\r\n.end\r\n".freeze

  # adapter, words, the files there before (name => text, nil for an empty one), the status,
  # the files gone after, the files left after
  CASES = {
    "DRCAA: the report, its log, the page and its pictures" =>
      ["DRCAA", %w[700DRC 711XX err], %w[711xx.gds err.lyrdb err.lyrdb.log err.html err_files/POLY.W.png], 0,
       %w[err.lyrdb err.lyrdb.log err.html err_files], %w[711xx.gds]],
    "DRCAA: a report named with its extension, in other letters" =>
      ["DRCAA", %w[700DRC 711XX err.LYRDB], %w[711xx.gds err.lyrdb err.html], 0, %w[err.lyrdb err.html], []],
    "DRCAA: the layout named as the page" =>
      ["DRCAA", %w[700DRC err.html err], %w[err.html err.lyrdb], 1, [], %w[err.html err.lyrdb]],
    "DRCAA: a folder of the page's name that holds the user's files" =>
      ["DRCAA", %w[700DRC 711XX err], %w[711xx.gds err.lyrdb err_files/notes.txt], 1, %w[err.lyrdb],
       %w[err_files/notes.txt]],
    "NLE: the extraction, its shapes, its log and the kept run, found in any letter case" =>
      ["NLE", %w[700NLE 711XX 711XX], %w[711xx.gds 711xx.ext 711XX.l2n 711xx.ext.log 711XX.ext.kept], 0,
       %w[711xx.ext 711XX.l2n 711xx.ext.log 711XX.ext.kept], %w[711xx.gds]],
    "NLE: an output named the DOS way" =>
      ["NLE", ["700NLE", "711XX", "SUB\\OUT"], %w[711xx.gds SUB/OUT.ext SUB/OUT.l2n], 0, %w[SUB/OUT.ext SUB/OUT.l2n],
       %w[711xx.gds]],
    "lvs: the database, its log and the page of the run file's layout" =>
      ["lvs", %w[control.lvs 711XX.net test.lay],
       %w[control.lvs 711XX.NET test.lay 711XX.ext 711XX.ext.kept 711XX.lvsdb 711XX.lvsdb.log 711XX.html
          711XX_files/overview.png], 0,
       %w[711XX.lvsdb 711XX.lvsdb.log 711XX.html 711XX_files], %w[711XX.ext 711XX.ext.kept 711XX.NET test.lay]],
    "lvs: without a run file, the schematic's name, which names the database too" =>
      ["lvs", %w[control.lvs 711XX.lvsdb none.lay], %w[control.lvs 711XX.lvsdb], 1, [], %w[711XX.lvsdb]]
  }.freeze

  def test_the_earlier_results_go_and_nothing_else
    CASES.each do |what, (adapter, words, before, status, gone, left)|
      Dir.mktmpdir do |project|
        before.each do |file|
          path = File.join(project, file)
          FileUtils.mkdir_p(File.dirname(path))
          File.binwrite(path, file == "test.lay" ? RUN_FILE : "#{file} of an earlier run\n")
        end
        system("ruby", File.join(SCRIPTS, "clear.rb"), adapter, DECKS, *words, chdir: project)
        assert_equal status, $?.exitstatus, what
        gone.each { |file| refute File.exist?(File.join(project, file)), "#{what}: #{file} is there" }
        left.each { |file| assert File.exist?(File.join(project, file)), "#{what}: #{file} is gone" }
      end
    end
  end
end
