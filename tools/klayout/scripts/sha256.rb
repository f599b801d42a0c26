# SHA-256 digests of files and bytes, for the kept run's key and file and for the layout named in
# NLE's extraction. OpenSSL's SHA-256 uses the processor's own instructions and digests a layout
# of 20 MB in a fifth of the time of Ruby's (0.01 s against 0.05 s), which NLE and the kept lvs
# verdict pay on every run. Only OpenSSL's compiled part is loaded: the whole library's Ruby
# files take 20 ms more to load, a tenth of the kept verdict's time. A Ruby without OpenSSL
# digests with its own SHA-256, to the same digests.
require "digest/sha2"

module Korax
  module Sha256
    ENGINE = begin
      require "openssl.so"
      -> { OpenSSL::Digest.new("SHA256") }
    rescue LoadError
      -> { Digest::SHA256.new }
    end

    # The digest, in hex, of the file at path.
    def self.file(path)
      ENGINE.call.file(path).hexdigest
    end

    # The digest, in hex, of the bytes.
    def self.bytes(bytes)
      ENGINE.call.update(bytes).hexdigest
    end
  end
end
