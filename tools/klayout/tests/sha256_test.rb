# The adapters' SHA-256 under plain Ruby, with OpenSSL and with Ruby's own digest where OpenSSL
# cannot be loaded: both give the standard digests, so that the layout named in an extraction
# and the kept runs written by either still match what lvs computes now.
# Usage: ruby sha256_test.rb
require "minitest/autorun"
require "open3"
require "rbconfig"
require "tmpdir"

class Sha256Test < Minitest::Test
  SCRIPT = File.expand_path("../scripts/sha256.rb", __dir__)
  # Standard test vectors, and a file longer than one block of the file reader, which is read in
  # pieces.
  CASES = {
    "" => "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
    "abc" => "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
    "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq" =>
      "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
    "a" * 1_000_000 => "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"
  }.freeze

  # The digests of each case's file and bytes, by the engine that Ruby takes; without OpenSSL
  # when openssl is false (its library made impossible to load).
  def digests(openssl:)
    Dir.mktmpdir("korax-sha256-test") do |dir|
      files = CASES.keys.each_with_index.map do |bytes, index|
        File.join(dir, "case#{index}").tap { |path| File.binwrite(path, bytes) }
      end
      refuse = <<~RUBY
        module Kernel
          alias_method :korax_test_require, :require
          def require(name)
            raise LoadError, "no \#{name} in this test" if name.start_with?("openssl")
            korax_test_require(name)
          end
        end
      RUBY
      program = <<~RUBY
        #{openssl ? "" : refuse}
        require #{SCRIPT.inspect}
        puts Korax::Sha256::ENGINE.call.class
        ARGV.each { |path| puts Korax::Sha256.file(path), Korax::Sha256.bytes(File.binread(path)) }
      RUBY
      out, status = Open3.capture2(RbConfig.ruby, "-e", program, *files)
      assert status.success?, out
      engine, *lines = out.lines.map(&:chomp)
      [engine, lines.each_slice(2).to_a]
    end
  end

  def test_standard_digests_with_openssl_and_without
    { true => "OpenSSL::Digest", false => "Digest::SHA256" }.each do |openssl, engine|
      used, found = digests(openssl: openssl)
      assert_equal engine, used
      assert_equal CASES.values.map { |digest| [digest, digest] }, found, engine
    end
  end
end
