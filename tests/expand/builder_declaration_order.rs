// The builder chain follows declaration order, not bit order.
#[bitfield(u8)]
struct Status {
    #[bits(4..=7, w)]
    high: u4,
    #[bits(0..=3, rw)]
    low: u4,
}
