// The stub keeps the enum's generics on the enum but not on its impl.
#[bitenum(u2)]
#[repr(u8)]
pub enum Mode<T: Copy>
where
    T: Clone,
{
    A = 0,
    B = 1,
    C = 2,
    D = 3,
}
