# The kept run's pure parts under plain Ruby, without KLayout: the reader of SPICE include lines,
# the files a schematic takes in, what a deck's run reads, the kept file read back whole or not
# at all, and when the KLayout that would run is the installation a kept run recorded.
# Usage: ruby kept_test.rb
require "minitest/autorun"
require "tmpdir"
require_relative "../scripts/reads"
require_relative "../scripts/kept"

class KeptTest < Minitest::Test
  def setup
    @dir = File.realpath(Dir.mktmpdir("korax-kept-test"))
  end

  def teardown
    FileUtils.rm_rf(@dir)
  end

  def write(name, text)
    path = File.join(@dir, name)
    File.binwrite(path, text)
    path
  end

  def test_include_lines
    { ".INC LVSMOD.21" => ["LVSMOD.21", nil], ".include \"my models.lib\"" => ["my models.lib", nil],
      ".inc 'a.sp'  " => ["a.sp", nil], ".lib models.lib tt" => ["models.lib", "tt"],
      ".LIB \"x y.lib\" ff" => ["x y.lib", "ff"], ".lib tt" => nil, ".inc a b" => nil,
      "R1 A B 1K" => nil, ".includes x" => nil }.each do |line, expected|
      expected ? assert_equal(expected, Korax.spice_include(line), line) : assert_nil(Korax.spice_include(line), line)
    end
  end

  def test_schematic_files_follow_includes_of_each_kind
    write("MODELS.LIB", "* lib\n.lib tt\n.inc deeper.sp\n.endl\n")
    write("deeper.sp", "* deeper\n")
    write("part.inc", "* part\n")
    top = write("top.net", ".inc not-the-title\n.INC PART.INC\n.lib models.lib tt\n.inc missing.sp\n")
    files = Korax.schematic_files(top).map { |f| File.basename(f) }
    assert_equal %w[top.net part.inc MODELS.LIB deeper.sp], files
  end

  def reads_of
    reads = Korax::Reads.new
    Korax::Reads.during(reads) { yield }
    reads
  end

  def test_reads_of_a_run
    sheet = write("sheet.txt", "100\n")
    helper = write("helper.rb", "KEPT_TEST_HELPER = 1\n")
    reads = reads_of do
      File.read(sheet)
      load helper
      File.open(File.join(@dir, "out.txt"), "w") { |f| f.puts "written, not read" }
      File.exist?(File.join(@dir, "absent"))
      ENV["KEPT_TEST_SHEET"]
      ENV.fetch("KEPT_TEST_OTHER", nil)
    end
    assert_nil reads.unbound
    assert_equal [sheet, helper, File.join(@dir, "absent")], reads.files.keys
    assert_equal "missing", reads.files[File.join(@dir, "absent")]
    assert_equal({ "KEPT_TEST_SHEET" => nil, "KEPT_TEST_OTHER" => nil }, reads.variables)
    assert_nil reads.environment
    assert_equal ENV.to_h.sort.to_h, reads_of { ENV.to_h }.environment
  end

  def test_what_cannot_be_bound
    { "listed a folder (Dir.glob)" => -> { Dir.glob(File.join(@dir, "*")) },
      "ran a command (`)" => -> { `true` },
      "ran a command (IO.popen)" => -> { IO.popen(%w[true], &:read) } }.each do |why, run|
      assert_equal why, reads_of(&run).unbound
    end
  end

  def test_the_key_follows_what_was_read
    sheet = write("sheet.txt", "100\n")
    reads = reads_of { File.read(sheet) && ENV["KEPT_TEST_SHEET"] }.to_h
    run = Korax::Kept::Run.new(layout: write("a.gds", "layout"), schematic: write("a.net", "title\n"),
                               control: write("control.lvs", ".end\n"), deck: write("kit.lvs", "compare\n"),
                               extraction: "a.ext", globals: [], klayout: "KLayout 0.28.5")
    before = Korax::Kept.key(run, reads)
    assert_equal before, Korax::Kept.key(run, reads)
    assert_equal before, Korax::Kept.key(run, reads, before)
    write("sheet.txt", "150\n")
    refute_equal before, Korax::Kept.key(run, reads)
    write("sheet.txt", "100\n")
    ENV["KEPT_TEST_SHEET"] = "150"
    refute_equal before, Korax::Kept.key(run, reads)
  ensure
    ENV.delete("KEPT_TEST_SHEET")
  end

  def kept_file(bytes)
    write("a.ext.kept", bytes)
  end

  def test_a_kept_file_reads_back_whole_or_not_at_all
    header = { "key" => { "a" => "b" }, "reads" => { "files" => [], "variables" => [] }, "matched" => false }
    bytes = Korax::Kept.bytes(header, { "database" => "db\n", "log" => "", "page" => "<p>" })
    read, parts = Korax::Kept.read(kept_file(bytes))
    assert_equal false, read["matched"]
    assert_equal "db\n", parts["database"]
    { "header changed" => bytes.sub('"matched":false', '"matched":true'),
      "size -1" => bytes.sub('["database",3]', '["database",-1]'),
      "size 1e400" => bytes.sub('["database",3]', '["database",1e400]'),
      "size 10**15" => bytes.sub('["database",3]', '["database",1000000000000000]'),
      "sizes beyond the end" => bytes.sub('["database",3]', '["database",4]'),
      "garbage header" => bytes.sub(/\n.*?\n/, "\n\x01{{\n"),
      "cut short" => bytes[0, bytes.size - 1], "a file of the user" => "notes of my own\r\n" }.each do |what, damaged|
      assert_nil Korax::Kept.read(kept_file(damaged)), what
    end
  end

  # An installation in the shape of a packaged KLayout: a starter script on PATH that runs the
  # program with its library folder, the program, a library and a plugin beside it.
  def installation(text = nil)
    FileUtils.mkdir_p([File.join(@dir, "bin"), File.join(@dir, "lib", "db_plugins")])
    program = write("lib/klayout", "\x7fELF program")
    write("lib/libklayout_db.so.0.28.5", "library")
    write("lib/db_plugins/libgds2.so.0.28.5", "plugin")
    starter = write("bin/klayout", text || "#!/bin/sh\nLD_LIBRARY_PATH=#{@dir}/lib exec #{program} \"$@\"\n")
    File.chmod(0o755, starter)
    Korax::Kept.identities([starter, program, *Dir[File.join(@dir, "lib", "**", "*.so.*")].sort])
  end

  def with_path(path)
    before = ENV.fetch("PATH")
    ENV["PATH"] = path
    yield
  ensure
    ENV["PATH"] = before
  end

  def test_the_same_installation_and_what_makes_another
    bin = File.join(@dir, "bin")
    program = File.join(@dir, "lib", "klayout")
    library = File.join(@dir, "lib", "libklayout_db.so.0.28.5")
    plugin = File.join(@dir, "lib", "db_plugins", "libgds2.so.0.28.5")
    other = File.join(@dir, "other")
    expands = "#!/bin/sh\nexec ${KLAYOUT:-#{program}} \"$@\"\n"
    runs_another = "#!/bin/sh\nexec /usr/lib/klayout/klayout \"$@\"\n"
    # case => [the starter's text where not the usual, the change after the run was kept, PATH
    # for lvs, the same installation?]
    { "nothing changed" => [nil, -> {}, bin, true],
      "a link to the same starter" => [nil, -> { FileUtils.mkdir_p(other) && File.symlink(File.join(bin, "klayout"), File.join(other, "klayout")) },
                                       other, true],
      "a library of another inode" => [nil, -> { FileUtils.cp(library, "#{library}.new", preserve: true) && File.rename("#{library}.new", library) },
                                       bin, false],
      "the program of another size" => [nil, -> { File.open(program, "ab") { |f| f.write("!") } }, bin, false],
      "a plugin of another mtime" => [nil, -> { File.utime(Time.at(0), Time.at(0), plugin) }, bin, false],
      "a library missing" => [nil, -> { File.delete(library) }, bin, false],
      "the starter rewritten" => [nil, -> { File.open(File.join(bin, "klayout"), "ab") { |f| f.write("\n") } }, bin, false],
      "another starter on PATH" => [nil, -> { FileUtils.mkdir_p(other) && FileUtils.cp(File.join(bin, "klayout"), other, preserve: true) },
                                    other, false],
      "no klayout on PATH" => [nil, -> {}, File.join(@dir, "lib", "db_plugins"), false],
      "a starter that expands a variable" => [expands, -> {}, bin, false],
      "a starter that runs another program" => [runs_another, -> {}, bin, false] }.each do |what, (starter, change, path, same)|
      FileUtils.rm_rf(Dir[File.join(@dir, "*")])
      recorded = installation(starter)
      change.call
      with_path(path) { assert_equal same, Korax::Kept.same_installation?(recorded), what }
    end
  end

  def test_a_kept_run_without_an_installation_asks
    installation
    with_path(File.join(@dir, "bin")) do
      [nil, [], "klayout", [["/usr/bin/klayout"]], [[1, 2], [3, 4]]].each do |recorded|
        refute Korax::Kept.same_installation?(recorded), recorded.inspect
      end
    end
  end
end
