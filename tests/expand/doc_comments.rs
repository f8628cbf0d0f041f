// Documentation of a field stands before each of its methods.
#[bitfield(u8)]
struct Documented {
    /// First.
    /// Second.
    #[doc = "Third."]
    #[bit(2, rw)]
    ready: bool,
}
